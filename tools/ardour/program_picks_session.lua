-- Run by program_picks.sh inside Ardour's headless Lua session (ardour7-lua):
-- makes a 48 kHz session on the dummy backend with one stereo track that
-- holds the plug-in, and saves it. Arguments: session folder, session name,
-- plug-in format ("VST3" or "VST2").
local folder, name, format = arg[1], arg[2], arg[3]

AudioEngine:set_backend ("None (Dummy)", "", "")
assert (create_session (folder, name, 48000), "no session in " .. folder)

local tracks = Session:new_audio_track (2, 2, nil, 1, "Bass", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local kind = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LXVST
local uid = nil

for info in ARDOUR.LuaAPI.list_plugins ():iter () do
	if info.name == "KVL Brackwater" and info.type == kind then uid = info.unique_id end
end

assert (uid, "Ardour does not list the " .. format .. " plug-in (not scanned, or blacklisted)")
local proc = ARDOUR.LuaAPI.new_plugin (Session, uid, kind, "")
assert (not proc:isnil (), "Ardour did not load the plug-in")
tracks:front ():add_processor_by_index (proc, 0, nil, true)
Session:save_state ("", false, false, false, false, false)
close_session ()
