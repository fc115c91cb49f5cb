-- The ship computer: the game's user interface.
--
-- The game calls addUI once at start-up (no arguments) and again with event
-- values when the e key is pressed; that second call opens the ship computer
-- panel on the right of the screen. Whenever the pilot touches one of its
-- elements the game calls updateUI with a report of every element, and the
-- panel is redrawn from the live game state: which world the ship is in,
-- whether it is flying or landed, and for a landed ship the planet's records,
-- deposits, market, and a drill control that writes the planet's record.
--
-- The panel is described afresh on every exchange (build) and the answer
-- tells the game only what changed (diff): elements that stay are updated in
-- place with complete tables, new ones are added, vanished ones deleted.
--
-- The game only ever asks the script about a display the pilot has touched,
-- so e while the panel is open cannot redraw it in place: it opens a fresh
-- copy (named "shipComputer 2", "shipComputer 3", ...) over the old one. Every
-- copy is backed by an opaque panel, which hides the copies beneath and lies
-- under every click on the panel, so the first click anywhere on it reports
-- the old copies too, and those are then deleted.

local PANEL = "shipComputer"

-- Names for what the game only numbers: the "name" of each element of a kind
-- in a data file, in file order (the order the game numbers them in). Read
-- once from the files beside the script, so a modded universe shows its own
-- names; anything not found is shown by number.
local function namesInFile(fileName, tag)
    local names = {}
    local file = io.open(fileName, "r")
    if not file then
        return names
    end
    local text = string.gsub(file:read("*a") or "", "<!%-%-.-%-%->", "")
    file:close()
    local entities = {["&lt;"] = "<", ["&gt;"] = ">", ["&quot;"] = '"', ["&apos;"] = "'", ["&amp;"] = "&"}
    for attributes in string.gmatch(text, "<" .. tag .. "(%s[^>]*)>") do
        local name = string.match(attributes, '%sname%s*=%s*"([^"]*)"') or
                     string.match(attributes, "%sname%s*=%s*'([^']*)'") or ""
        names[#names + 1] = string.gsub(name, "&%a+;", entities)
    end
    return names
end

local worldNames = namesInFile("test.xml", "world")
local factionNames = namesInFile("relations.xml", "faction")
-- What the five element amounts of a planet record stand for.
local depositNames = {"Ferrite", "Cuprite", "Cryo Ice", "Titanite", "Helium-3"}

local MARKET_ROWS = 5
local DRILL_MAX = 10

-- What the panel remembers between exchanges.
local panel = {
    open = false,
    shown = {},        -- names of the elements now in the display
    planetId = nil,    -- the planet the settings below belong to
    drillDeposit = 1,  -- which deposit the drill control works on
    drillTarget = nil, -- the level chosen on the slider, nil for the stored one
    stored = nil,      -- what the last Apply wrote, as read back
    marketTop = 0,     -- first market row shown
    keysLocked = false,
    current = nil,     -- name of the display now on top
    copies = 0,        -- copies opened since the panel was last closed
}

-- Element tables -------------------------------------------------------------
-- Every table is complete (corners included) so the same table can create an
-- element or update one in place.

local function text(name, x1, y1, x2, y2, caption)
    return {type = "text", name = name, x1 = x1, y1 = y1, x2 = x2, y2 = y2, text = caption, font = 0}
end

local function box(name, x1, y1, x2, y2, caption)
    return {type = "box", name = name, x1 = x1, y1 = y1, x2 = x2, y2 = y2, text = caption or "", font = 0}
end

local function button(name, x1, y1, x2, y2, caption, down)
    return {type = "button", name = name, x1 = x1, y1 = y1, x2 = x2, y2 = y2, text = caption, font = 0,
            initialState = down and 2 or 0, state = down and 1 or 0}
end

local function bar(name, x1, y1, x2, y2, low, high, value)
    return {type = "bar", name = name, x1 = x1, y1 = y1, x2 = x2, y2 = y2,
            leftVal = low, rightVal = high, curVal = value}
end

-- Arrows as long as the slider is thick (an update in place takes the
-- arrow width as given, so it is always spelled out).
local function slider(name, x1, y1, x2, y2, low, high, value)
    return {type = "slider", name = name, x1 = x1, y1 = y1, x2 = x2, y2 = y2, arrowWidth = y2 - y1,
            leftVal = low, rightVal = high, curVal = value}
end

local function scroller(name, x1, y1, x2, y2, low, high, value)
    return {type = "scroller", name = name, x1 = x1, y1 = y1, x2 = x2, y2 = y2, arrowWidth = 2.5,
            leftVal = low, rightVal = high, curVal = value}
end

-- Formatting -------------------------------------------------------------------

local function worldName(index)
    local name = worldNames[index + 1]
    return (name and name ~= "") and name or ("World " .. index)
end

local function factionName(index)
    if index < 0 then
        return "nobody"
    end
    local name = factionNames[index + 1]
    return (name and name ~= "") and name or ("Faction " .. index)
end

local function number(value)
    if value == math.floor(value) then
        return string.format("%d", value)
    end
    return string.format("%.1f", value)
end

local function clamp(value, low, high)
    return math.max(low, math.min(high, value))
end

-- Splits text into lines of at most width characters at the spaces, all of
-- it: a word longer than a line is cut over as many lines as it needs.
local function wrap(words, width)
    local lines, line = {}, ""
    for word in string.gmatch(words, "%S+") do
        while #word > width do
            if line ~= "" then
                lines[#lines + 1] = line
                line = ""
            end
            lines[#lines + 1] = string.sub(word, 1, width)
            word = string.sub(word, width + 1)
        end
        if line ~= "" and #line + 1 + #word > width then
            lines[#lines + 1] = line
            line = word
        else
            line = line == "" and word or (line .. " " .. word)
        end
    end
    if line ~= "" then
        lines[#lines + 1] = line
    end
    return lines
end

-- The market: trade goods, then equipment, each under a heading.
local function marketRows(id)
    local rows = {}
    local goods = {getPlanetTradeGoods(id)}
    local gear = {getPlanetEquipment(id)}
    for _, list in ipairs({{"Trade goods", goods}, {"Equipment", gear}}) do
        if #list[2] > 0 and type(list[2][1]) == "table" then
            rows[#rows + 1] = {heading = list[1]}
            for _, item in ipairs(list[2]) do
                rows[#rows + 1] = {name = item.name, price = number(item.price) .. " cr"}
            end
        end
    end
    return rows
end

-- The panel ------------------------------------------------------------------
-- It sits on the right of the screen, below the map panel of the top-right
-- corner and above the frame-time graph along the bottom, clear of the radar
-- on the left (the graph rises 3 pixels for every millisecond of a frame, so
-- the panel stays clear of frames up to about 50 ms): the same rectangle
-- whatever it shows. It is laid out from the
-- top down, each row taking its height off the cursor y; the buttons keep
-- their own row at the bottom.

local LEFT, RIGHT, BOTTOM, TOP = 59, 99, 16.5, 79.5
local X1, X2 = 60, 98
local LINE = 2.2        -- height of a line of text
local WRAP = 34         -- characters in a line of text across the panel
local BUTTONS = 17.5    -- bottom of the row of buttons
local BUTTON_HEIGHT = 3.8
local y = TOP

-- Takes a row of the given height (after a gap) and gives its bottom and top.
local function row(height, gap)
    y = y - (gap or 0)
    local top = y
    y = y - height
    return y, top
end

-- The part shown while landed: the planet's description, records, deposits,
-- market and drill control.
local function buildPlanet(out, id)
    local p, extra = getPlanetData(id)
    if panel.planetId ~= id then
        panel.planetId, panel.drillTarget, panel.stored, panel.marketTop = id, nil, nil, 0
    end

    -- Notes from the planet's extra data, the description in full.
    local notes = wrap(extra.description or "", WRAP)
    if extra.population then
        notes[#notes + 1] = "Population: " .. extra.population
    end
    local b, t
    for i, note in ipairs(notes) do
        b, t = row(LINE, i == 1 and 0.3 or 0)
        out[#out + 1] = text("note" .. i, X1, b, X2, t, note)
    end

    b, t = row(LINE, 0.3)
    out[#out + 1] = text("owner", X1, b, X2, t, "Owner: " .. factionName(p.factionOwner))
    b, t = row(LINE)
    out[#out + 1] = text("healthLabel", X1, b, 73, t, "Health " .. number(p.health))
    out[#out + 1] = bar("healthBar", 74, b + 0.5, 97, t - 0.5, 0, math.max(100, p.health), p.health)

    -- Deposits: one row per element, the amount as a bar against the richest.
    b, t = row(LINE, 0.4)
    local columns = {{"Deposit", 60.5, 71}, {"Amount", 71, 83}, {"Stock", 83, 91}, {"Drill", 91, 97.5}}
    for i, c in ipairs(columns) do
        out[#out + 1] = text("depHead" .. i, c[2], b, c[3], t, c[1])
    end
    local richest = 1
    for i = 1, 5 do
        richest = math.max(richest, p["element" .. i])
    end
    for i = 1, 5 do
        b, t = row(LINE)
        out[#out + 1] = text("dep" .. i .. "Name", 60.5, b, 71, t, depositNames[i])
        out[#out + 1] = bar("dep" .. i .. "Bar", 72, b + 0.4, 82, t - 0.4, 0, richest, p["element" .. i])
        out[#out + 1] = text("dep" .. i .. "Amount", 71, b, 83, t, number(p["element" .. i]))
        out[#out + 1] = text("dep" .. i .. "Stock", 83, b, 91, t, number(p["elementStockpile" .. i]))
        out[#out + 1] = text("dep" .. i .. "Drill", 91, b, 97.5, t, number(p["drillLevel" .. i]))
    end

    -- Market, as many rows as the panel has room for above the drill control,
    -- with a scroller once the list is longer. The drill control keeps its
    -- place above the buttons whatever the description takes.
    local drillTop = BUTTONS + BUTTON_HEIGHT + 0.6 + 13.6
    b, t = row(2.8, 0.6)
    out[#out + 1] = box("marketTitle", 60.5, b, 97.5, t, "Market")
    local room = math.floor((y - drillTop) / LINE + 0.001)
    local shownRows = clamp(room, 1, MARKET_ROWS)
    local rows = marketRows(id)
    local lastTop = math.max(0, #rows - shownRows)
    panel.marketTop = clamp(panel.marketTop, 0, lastTop)
    local priceRight = lastTop > 0 and 94 or 97.5
    local listTop = y
    for r = 1, shownRows do
        b, t = row(LINE)
        local item = rows[panel.marketTop + r]
        if item and item.heading then
            out[#out + 1] = text("row" .. r .. "Name", 60.5, b, priceRight, t, "- " .. item.heading .. " -")
            out[#out + 1] = text("row" .. r .. "Price", priceRight - 1, b, priceRight, t, "")
        elseif item then
            out[#out + 1] = text("row" .. r .. "Name", 60.5, b, 84, t, item.name)
            out[#out + 1] = text("row" .. r .. "Price", 84, b, priceRight, t, item.price)
        end
    end
    if #rows == 0 then
        out[#out + 1] = text("row1Name", 60.5, listTop - LINE, 97.5, listTop, "Nothing for sale here")
    end
    if lastTop > 0 then
        -- Upright, value at the top end = first row: the thumb runs down the list.
        out[#out + 1] = scroller("marketScroll", 94.8, y, 97.5, listTop, 0, lastTop, lastTop - panel.marketTop)
    end

    -- Drill control: pick a deposit, choose a level, Apply writes the record.
    y = math.min(y, drillTop)
    local d = panel.drillDeposit
    local current = p["drillLevel" .. d]
    local target = panel.drillTarget or current
    b, t = row(2.8, 0.6)
    out[#out + 1] = box("drillTitle", 60.5, b, 97.5, t, "Drill")
    b, t = row(LINE)
    out[#out + 1] = text("drillText", X1, b, X2, t,
                         depositNames[d] .. ": level " .. number(current) .. " -> " .. number(target))
    b, t = row(3.6, 0.2)
    out[#out + 1] = slider("drillSlider", 61, b + 0.3, 82, t - 0.3, 0, DRILL_MAX, target)
    out[#out + 1] = button("drillPick", 83, b, 97.5, t, "Next deposit", false)
    b, t = row(3.6, 0.6)
    out[#out + 1] = button("apply", 61, b, 75, t, "Apply", false)
    out[#out + 1] = text("stored", 75, b, 97.5, t, panel.stored or "")
end

-- The whole panel for the current game state, in drawing order reversed:
-- the backdrop and the frame come last so the game draws them first.
local function build()
    local out = {}
    y = TOP
    local b, t = row(3, 0.5)
    out[#out + 1] = box("title", 60.5, b, 97.5, t, "SHIP COMPUTER")
    b, t = row(LINE)
    out[#out + 1] = text("world", X1, b, X2, t, "World: " .. worldName(getPlayerWorld()))
    b, t = row(LINE)
    local id = getPlayerLandedPlanetId()
    if getIsPlayerLanded() == 1 and id >= 0 then
        out[#out + 1] = text("status", X1, b, X2, t, "Landed on " .. getDecodedPlanetName(id))
        buildPlanet(out, id)
    else
        out[#out + 1] = text("status", X1, b, X2, t, "Flying")
        local hints = {"No planet under the ship.", "Land to read its records,", "trade and set its drills.",
                       "", "e refreshes this panel."}
        y = y - 1
        for i, hint in ipairs(hints) do
            b, t = row(LINE)
            if hint ~= "" then
                out[#out + 1] = text("flyHint" .. i, X1, b, X2, t, hint)
            end
        end
    end
    b, t = BUTTONS, BUTTONS + BUTTON_HEIGHT
    out[#out + 1] = button("lockKeys", 61, b, 74, t, panel.keysLocked and "Keys locked" or "Lock keys",
                           panel.keysLocked)
    out[#out + 1] = button("refresh", 75, b, 86, t, "Refresh", false)
    out[#out + 1] = button("close", 87, b, 97.5, t, "Close", false)
    out[#out + 1] = box("frame", LEFT, BOTTOM, RIGHT, TOP, "")
    out[#out + 1] = button("backdrop", LEFT, BOTTOM, RIGHT, TOP, "", false)
    return out
end

-- The answer that turns the shown panel into the one just built.
local function diff(elements)
    local answer, wanted = {}, {}
    for _, e in ipairs(elements) do
        wanted[e.name] = true
    end
    for name in pairs(panel.shown) do
        if not wanted[name] then
            answer[#answer + 1] = {name = name, delete = 1}
        end
    end
    for _, e in ipairs(elements) do
        if not panel.shown[e.name] then
            e.new = true
        end
        answer[#answer + 1] = e
    end
    panel.shown = wanted
    return answer
end

-- Actions ----------------------------------------------------------------------

-- Writes the chosen drill level into the planet's record and reads it back.
-- The planet's free-form extra data is passed along so that it survives
-- (the game keeps a text copy of whatever table is written as that data).
local function applyDrill()
    local id = getPlayerLandedPlanetId()
    if getIsPlayerLanded() ~= 1 or id < 0 or panel.planetId ~= id then
        return
    end
    local key = "drillLevel" .. panel.drillDeposit
    local record, extra = getPlanetData(id)
    local write = {}
    for k, v in pairs(extra) do
        if record[k] == nil then
            write[k] = v
        end
    end
    write[key] = panel.drillTarget or record[key]
    setPlanetData(write, id)
    local after = getPlanetData(id)
    panel.drillTarget = nil
    panel.stored = "Stored: level " .. number(after[key])
end

-- Locks or releases the flight keys, and remembers it for the Lock button,
-- which therefore always shows what the game does.
local function setKeysLocked(locked)
    panel.keysLocked = locked
    if locked then
        disablePlayerInput()
    else
        enablePlayerInput()
    end
end

-- What a changed element asks for. Values first, then the buttons, so an
-- Apply in the same exchange as a slider move writes the new value.
local function handle(reports)
    local pressed = {}
    for _, r in ipairs(reports) do
        if r.modified then
            if r.name == "drillSlider" then
                panel.drillTarget = clamp(math.floor(r.curVal + 0.5), 0, DRILL_MAX)
                panel.stored = nil
            elseif r.name == "marketScroll" then
                panel.marketTop = math.floor(r.rightVal - r.curVal + 0.5)
            else
                pressed[r.name] = r
            end
        end
    end
    if pressed.lockKeys then
        setKeysLocked(pressed.lockKeys.state == 1)
    end
    if pressed.drillPick then
        panel.drillDeposit = panel.drillDeposit % 5 + 1
        panel.drillTarget, panel.stored = nil, nil
    end
    if pressed.apply then
        applyDrill()
    end
    return pressed.close ~= nil
end

-- The game's calls -------------------------------------------------------------

-- Which game the panel was opened in: loading a saved game drops every
-- display without a word to the script, and counts the game in the
-- registry, so a panel opened before the load is known to be gone.
local function currentGame()
    if type(debug) ~= "table" or type(debug.getregistry) ~= "function" then
        return nil
    end
    return debug.getregistry().iGameNumber
end

-- The panel as a new display on top of whatever copies are already shown.
local function open()
    panel.copies = panel.copies + 1
    panel.current = panel.copies == 1 and PANEL or (PANEL .. " " .. panel.copies)
    panel.open, panel.game = true, currentGame()
    local elements = build()
    panel.shown = {}
    for _, e in ipairs(elements) do
        panel.shown[e.name] = true
    end
    elements[#elements + 1] = panel.current
    return unpack(elements)
end

-- Deletes every element of a display, so the game drops it.
local function deleteAll(reports, alsoShown)
    local answer, seen = {}, {}
    for _, r in ipairs(reports) do
        seen[r.name] = true
    end
    for name in pairs(alsoShown or {}) do
        seen[name] = true
    end
    for name in pairs(seen) do
        answer[#answer + 1] = {name = name, delete = 1}
    end
    return unpack(answer)
end

function addUI(eventType, ...)
    -- The start-up call carries no event, and other events are not the
    -- panel's. A load drops the panel without a word to the script.
    if panel.open and panel.game ~= currentGame() then
        panel.open, panel.shown, panel.copies = false, {}, 0
    end
    if eventType ~= 1 then
        return nil
    end
    if not panel.open then
        -- Nothing but the panel locks the keys, and a closed panel has
        -- released them: it opens with them free (a game saved with the keys
        -- locked loads locked, and this frees them).
        panel.copies = 0
        setKeysLocked(false)
    end
    return open()
end

function updateUI(displayName, ...)
    local reports = {...}
    if displayName ~= panel.current then
        -- A copy the panel was opened over: it goes.
        if string.sub(displayName or "", 1, #PANEL) == PANEL then
            return deleteAll(reports)
        end
        return
    end
    if handle(reports) then
        -- Close gives back what Lock took, and deletes every element so the
        -- game drops the display.
        setKeysLocked(false)
        local shown = panel.shown
        panel.open, panel.shown, panel.copies, panel.current = false, {}, 0, nil
        return deleteAll(reports, shown)
    end
    return unpack(diff(build()))
end
