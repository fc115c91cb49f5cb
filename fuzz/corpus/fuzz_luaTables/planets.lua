local p, extra = getPlanetData(3)
p.starbase = p.starbase + 1
p.nested = {1, 2}
p[1] = true
setPlanetData(p, 3)
setPlanetData({health = 50}, -1)
local goods = {getPlanetTradeGoods(0)}
local kit = {getPlanetEquipment(0)}
setVal(getVal())
debugDisplay(string.format("%d goods", #goods))
disablePlayerInput() enablePlayerInput()
return p, extra, goods[1], kit[1], testPass(), getPlayerWorld(), getIsPlayerLanded()
