local t = setmetatable({name = 2, type = "box"}, {__index = function() error("no") end})
return t, {name = ""}, {name = "Named", x1 = "1.5", y2 = "abc", delete = 1, new = 0}, 1e6, 3.14159265,
       -2.9, 0/0, 1/0, "text", true, false, nil, print, coroutine and coroutine.create(print) or 7,
       {type = "Button"}, {type = 5}
