-- Run by session_reload.sh inside Ardour's headless Lua session (ardour7-lua):
-- loads the session session_reload_make.lua saved and waits until Ardour's
-- controls of the plug-in on the track "Bass" show the values written at
-- its save (the values file), at most a minute; then saves a snapshot
-- "reloaded" of the session, which holds the plug-in's state as it is now.
-- Arguments: session folder, session name, values file.
-- Prints a line at every step, "values came back after N ms" or "VALUES
-- DID NOT COME BACK" with what differs, "VALUES CHANGED" when they differ
-- again after the snapshot, and "done" at its end.
local folder, name, values = arg[1], arg[2], arg[3]

local function say (...)
	print (...)
	io.stdout:flush ()
end

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (load_session (folder, name), "Ardour could not load the session in " .. folder)
say ("loaded")

local route = Session:route_by_name ("Bass")
assert (not route:isnil (), "no track Bass in the session")
local order = {}
for i = 0, 20 do
	local proc = route:nth_plugin (i)
	if proc:isnil () then break end
	order[#order + 1] = proc:name ()
end
say ("plug-ins in order: " .. table.concat (order, ", "))

local proc = route:nth_plugin (0)
assert (proc:name () == "KVL Brackwater", "the track's first plug-in is " .. proc:name ())
local insert = proc:to_insert ()
local plugin = insert:plugin (0)

local expected = {}
for line in io.lines (values) do
	local n, value, label = line:match ("^(%d+)\t(%S+)\t(.*)$")
	expected[#expected + 1] = {
		label = label,
		value = tonumber (value),
		control = insert:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, tonumber (n)), false),
	}
	assert (plugin:parameter_label (tonumber (n)) == label, "parameter " .. n .. " is no longer " .. label)
end

local function differences ()
	local wrong = {}
	for _, e in ipairs (expected) do
		local shown = e.control:get_value ()
		if math.abs (shown - e.value) > 1e-5 then
			wrong[#wrong + 1] = string.format ("%s %.6g (saved %.6g)", e.label, shown, e.value)
		end
	end
	return wrong
end

local waited, wrong = 0, differences ()
while #wrong > 0 and waited < 60000 do
	if waited % 5000 == 0 then say ("waiting for the values: " .. table.concat (wrong, "; ")) end
	ARDOUR.LuaAPI.usleep (10000)
	waited = waited + 10
	wrong = differences ()
end
if #wrong == 0 then
	say ("values came back after", waited, "ms")
else
	say ("VALUES DID NOT COME BACK within a minute: " .. table.concat (wrong, "; "))
end

Session:save_state ("reloaded", false, false, false, false, false)
say ("saved reloaded")

-- Ardour's controls start from the values its session file keeps; the
-- plug-in's own read-back comes later and must not take them elsewhere.
if #wrong == 0 then
	wrong = differences ()
	if #wrong > 0 then say ("VALUES CHANGED after they came back: " .. table.concat (wrong, "; ")) end
end
close_session ()
say ("done")
