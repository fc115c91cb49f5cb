function addUI(kind, a, b, c)
  if kind == nil then return nil end
  return {type="button", name="ok", x1=10, y1=10, x2=30, y2=20, font=0, text="OK", initialState=0},
         {type="slider", name="s", x1=10, y1=30, x2=60, y2=35, arrowWidth=0, leftVal=0, rightVal=10, curVal=5},
         {type="bar", name="b", x1=10, y1=40, x2=60, y2=45, leftVal=0, rightVal=1, curVal=0.5},
         {type="scroller", name="sc", x1=70, y1=10, x2=75, y2=80, arrowWidth=3, leftVal=0, rightVal=100, curVal=20},
         {type="box", name="bx", x1=5, y1=5, x2=95, y2=95, text="Ship computer", font=0},
         {type="text", name="t", x1=40, y1=60, x2=50, y2=70, text=getDecodedPlanetName(getPlayerLandedPlanetId())},
         "computer"
end
function updateUI(name, ...)
  local out = {}
  for i, t in ipairs({...}) do
    if t.name == "ok" and t.modified then t.delete = 1 end
    if t.name == "s" then t.curVal = t.curVal + 1; t.new = true; t.type = "bar"; t.name = "n" end
    out[#out + 1] = t
  end
  return unpack(out)
end
