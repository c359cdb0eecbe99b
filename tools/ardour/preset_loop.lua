-- Run by preset_loop.sh inside Ardour's headless Lua session (ardour7-lua):
-- a session with one stereo track holding the plug-in, where programs are
-- picked from Ardour's preset list in turn, "Sharp Center" and "Morning
-- Coffee (Linear Phase)", while Ardour makes four Lua processors ("ACE
-- Amplifier") after each pick, as a session does that adds Ardour's own
-- processors; the last pick is "Sharp Center". The session is saved after
-- the picks, for preset_loop.sh to read the plug-in's state in it.
-- Arguments: session folder, plug-in format ("VST3" or "VST2"), rounds.
-- Prints a line at every step and "done" at its end.
local folder, format, rounds = arg[1], arg[2], tonumber (arg[3] or "100")
local session = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "brackwater_session.lua")

local function say (...)
	print (...)
	io.stdout:flush ()
end

local track, proc = session (folder, "preset_loop", format, "T")
local plugin = proc:to_insert ():plugin (0)

-- Ardour cuts a VST2 program's name to 24 characters; the record of a name
-- it does not list is no preset (and load_preset of it takes Ardour down).
local function preset (name)
	local record = plugin:preset_by_label (name)
	if not (record and record.valid) then record = plugin:preset_by_label (string.sub (name, 1, 24)) end
	assert (record and record.valid, "Ardour lists no preset " .. name)
	return record
end

local programs = { preset ("Sharp Center"), preset ("Morning Coffee (Linear Phase)") }
say ("start", format, rounds .. " rounds")

for r = 1, rounds do
	plugin:load_preset (programs[(r % 2) + 1])
	for k = 1, 4 do ARDOUR.LuaAPI.new_luaproc (Session, "ACE Amplifier") end
	say ("round", r, programs[(r % 2) + 1].label)
end

Session:save_state ("", false, false, false, false, false)
say ("saved")
close_session ()
say ("done")
