function addUI(kind)
  if kind ~= 1 then return {type = "button", name = "start", x1 = 1, y1 = 1, x2 = 5, y2 = 5}, "start" end
  return {type = "bar", name = "b", x1 = 90, y1 = 10, x2 = 10, y2 = 20, curVal = 2}, 5
end
function updateUI(name, ...)
  return {name = "b", delete = 2}, {name = "start", delete = 1}, {name = "start", new = 0, type = "text"}, 42, nil
end
