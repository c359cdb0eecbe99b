-- Loaded by the Lua scripts of the Ardour checks that make a session
-- (program_picks_session.lua, preset_loop.lua, session_reload_make.lua),
-- inside Ardour's headless Lua session (ardour7-lua); it returns one
-- function:
--
--   session (folder, name, format, track) -> the track, the plug-in's processor
--
-- makes a 48 kHz session named `name` in `folder` on the dummy backend with
-- one stereo track named `track` that holds the plug-in ("VST3" or "VST2",
-- as Ardour scanned it) first.
return function (folder, name, format, track_name)
	AudioEngine:set_backend ("None (Dummy)", "", "")
	assert (create_session (folder, name, 48000), "no session in " .. folder)

	local kind = format == "VST3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LXVST
	local uid = nil
	for info in ARDOUR.LuaAPI.list_plugins ():iter () do
		if info.name == "KVL Brackwater" and info.type == kind then uid = info.unique_id end
	end
	assert (uid, "Ardour does not list the " .. format .. " plug-in (not scanned, or blacklisted)")

	local track = Session:new_audio_track (2, 2, nil, 1, track_name, ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	local proc = ARDOUR.LuaAPI.new_plugin (Session, uid, kind, "")
	assert (not proc:isnil (), "Ardour did not load the plug-in")
	track:add_processor_by_index (proc, 0, nil, true)
	return track, proc
end
