-- Run by program_view.sh inside Ardour's headless Lua session (ardour7-lua):
-- loads the plug-in on a stereo track, picks a program from Ardour's preset
-- list of it and prints what Ardour's own controls of the plug-in show at the
-- call's return, 200 ms and 2 s later. Arguments: session folder, preset name.
local folder, preset = arg[1], arg[2]

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (folder, "program_view", 44100), "no session in " .. folder)

local tracks = Session:new_audio_track (2, 2, nil, 1, "Bass", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local uid = nil
for info in ARDOUR.LuaAPI.list_plugins ():iter () do
	if info.name == "KVL Brackwater" and info.type == ARDOUR.PluginType.VST3 then uid = info.unique_id end
end

assert (uid, "Ardour does not list the plug-in (not scanned, or blacklisted)")
local proc = ARDOUR.LuaAPI.new_plugin (Session, uid, ARDOUR.PluginType.VST3, "")
assert (not proc:isnil (), "Ardour did not load the plug-in")
tracks:front ():add_processor_by_index (proc, 0, nil, true)

local insert = proc:to_insert ()
local plugin = insert:plugin (0)

-- Ardour's controls of the values the program changes, by label.
local watched = { Frequency = true, Slope = true, Dynamic = true, Even = true, Odd = true, Phase = true }
local controls = {}
for n = 0, plugin:parameter_count () - 1 do
	local label = plugin:parameter_label (n)
	if watched[label] then
		controls[#controls + 1] = { label, insert:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, n), false) }
	end
end

local function show (when)
	local line = string.format ("%-10s", when)
	for _, c in ipairs (controls) do
		line = line .. string.format (" %s %.4f", c[1], c[2]:get_value ())
	end
	print (line)
	io.stdout:flush ()
end

show ("before")
local record = plugin:preset_by_label (preset)
assert (record and record.valid, "no preset named " .. preset)
plugin:load_preset (record)
show ("at return")
ARDOUR.LuaAPI.usleep (200000)
show ("200 ms")
ARDOUR.LuaAPI.usleep (1800000)
show ("2 s")
close_session ()
