-- Runs the game's ui.lua outside the game with the host functions answered by
-- this stand-in, and prints where each element of the ship computer lies:
-- one line per element, "name x1 y1 x2 y2" in percent of the window.
-- Usage: lua5.1 uiLayout.lua UI_LUA landed|flying
local script, state = arg[1], arg[2]
local landed = state == "landed"

function getPlayerWorld() return 0 end
function getIsPlayerLanded() return landed and 1 or 0 end
function getPlayerLandedPlanetId() return landed and 2 or -1 end
function getDecodedPlanetName() return "Planet" end
function getPlanetData()
    local p = {name = "Planet", factionOwner = 2, health = 80}
    for i = 1, 5 do
        p["element" .. i], p["elementStockpile" .. i], p["drillLevel" .. i] = 100 * i, 10 * i, 1
    end
    return p, {}
end
function getPlanetTradeGoods()
    local goods = {}
    for i = 1, 12 do goods[i] = {name = "Good " .. i, price = 10 * i} end
    return unpack(goods)
end
function getPlanetEquipment() return {name = "Engine", price = 500} end
function setPlanetData() end
function disablePlayerInput() end
function enablePlayerInput() end

dofile(script)
local answer = {addUI(1, 6.4, 9.4, -94)}
for i = 1, #answer - 1 do
    local e = answer[i]
    print(e.name, e.x1, e.y1, e.x2, e.y2)
end
