-- Run by program_picks.sh and prompt_cycles.sh (through gui_session.sh)
-- inside Ardour's headless Lua session (ardour7-lua): makes a 48 kHz session
-- on the dummy backend with one stereo track "Bass" that holds the plug-in,
-- and saves it. Arguments: session folder, session name, plug-in format
-- ("VST3" or "VST2").
local folder, name, format = arg[1], arg[2], arg[3]
local session = dofile (debug.getinfo (1, "S").source:match ("^@(.*/)") .. "brackwater_session.lua")

session (folder, name, format, "Bass")
Session:save_state ("", false, false, false, false, false)
close_session ()
