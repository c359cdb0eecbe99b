-- Run by session_reload.sh inside Ardour's headless Lua session (ardour7-lua):
-- makes a 48 kHz session on the dummy backend with one stereo track "Bass"
-- holding the plug-in first and two of Ardour's Lua processors after it
-- ("ACE Amplifier", and the meter "ACE Inline Scope"), gives the plug-in the
-- program "Morning Coffee (Linear Phase)" from Ardour's preset list and
-- then values of its own through Ardour's controls (Reflect on, Even off,
-- Mix 0.5), and saves the session. Every value Ardour's controls of the
-- plug-in show at the save is written to the values file, one line each:
-- index, value, label (tab-separated). Arguments: session folder, session
-- name, plug-in format ("VST3" or "VST2"), values file.
-- Prints a line at every step and "done" at its end.
local folder, name, format, values = arg[1], arg[2], arg[3], arg[4]
local session = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "brackwater_session.lua")

local function say (...)
	print (...)
	io.stdout:flush ()
end

local track, proc = session (folder, name, format, "Bass")
-- Ardour's Lua processors after it, before the program is picked: the pick
-- has nothing of Ardour's in the making beside it.
for position, lua in ipairs { "ACE Amplifier", "ACE Inline Scope" } do
	local other = ARDOUR.LuaAPI.new_luaproc (Session, lua)
	assert (not other:isnil (), "Ardour has no Lua processor " .. lua)
	track:add_processor_by_index (other, position, nil, true)
end
say ("made", format)

local insert = proc:to_insert ()
local plugin = insert:plugin (0)
local controls = {}
for n = 0, plugin:parameter_count () - 1 do
	controls[plugin:parameter_label (n)] = insert:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, n), false)
end

-- Ardour cuts a VST2 program's name to 24 characters.
local program = "Morning Coffee (Linear Phase)"
local record = plugin:preset_by_label (program)
if not (record and record.valid) then record = plugin:preset_by_label (string.sub (program, 1, 24)) end
assert (record and record.valid, "Ardour lists no preset " .. program)
plugin:load_preset (record)
say ("picked", program)

-- The program's values reach Ardour's controls after the pick (a VST3 host
-- reads them back after its call): its linear phase is the sign.
local waited = 0
while controls["Phase"]:get_value () < 0.5 do
	assert (waited < 60000, "Ardour's Phase control shows no linear phase a minute after the pick")
	if waited % 5000 == 0 then say ("waiting for the program's values") end
	ARDOUR.LuaAPI.usleep (10000)
	waited = waited + 10
end
say ("the program's values came after", waited, "ms")

-- Values of its own on top, ones the plug-in keeps as they are set: the
-- reload must bring back these, not the program's.
local set = { Reflect = 1, Even = 0, Mix = 0.5 }
for label, value in pairs (set) do
	controls[label]:set_value (value, PBD.GroupControlDisposition.NoGroup)
end
for label, value in pairs (set) do
	assert (math.abs (controls[label]:get_value () - value) < 1e-6, "Ardour's " .. label .. " control does not take " .. value)
end
say ("set Reflect on, Even off, Mix 0.5")

Session:save_state ("", false, false, false, false, false)
local out = io.open (values, "w")
for n = 0, plugin:parameter_count () - 1 do
	local label = plugin:parameter_label (n)
	out:write (string.format ("%d\t%.9g\t%s\n", n, controls[label]:get_value (), label))
end
out:close ()
say ("saved")
close_session ()
say ("done")
