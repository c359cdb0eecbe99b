-- The body of an editor hook that program_picks.sh registers with Ardour's
-- GUI (its ui_scripts file): a factory whose callback runs on Ardour's GUI
-- thread for every signal, acting on LuaTimerDS (every 100 ms). CONFIG is
-- put before it: { out = log file, go = file whose presence starts the picks,
-- picks = number of picks, generic = true to tick Phase and Even first, as
-- Ardour's generic controls do, and pick a program with nothing reading the
-- controls in between }.
--
-- It picks programs from Ardour's preset list of the plug-in as the user does
-- (Plugin::load_preset), alternating minimum and linear phase, and logs before
-- and after each call, then what Ardour shows 1.5 s later (the latency, the
-- Phase control) and saves a snapshot of the session, which keeps the
-- plug-in's state and whether Ardour takes the preset for modified.
local log = io.open (CONFIG.out, "a")

local function say (...)
	local parts = {}
	for _, v in ipairs { ... } do parts[#parts + 1] = tostring (v) end
	log:write (table.concat (parts, " ") .. "\n")
	log:flush ()
end

-- Minimum and linear phase in turn.
local programs = {
	"Sharp Center", "Morning Coffee (Linear Phase)", "Smooth Widener", "Subtle LF Control (Linear Phase)",
	"Snobbish Mono Bass", "Advanced Disk Mastering (Linear Phase)", "Default", "Morning Coffee (Linear Phase)",
	"Traditional Disk Mastering", "Subtle LF Control (Linear Phase)",
}

local tick, state, waitUntil, pick = 0, "start", 0, 0
local insert, plugin, controls = nil, nil, {}

local function find ()
	local route = Session:route_by_name ("Bass")
	if route:isnil () then return false end
	local proc = route:nth_plugin (0)
	if proc:isnil () then return false end
	insert = proc:to_insert ()
	plugin = insert:plugin (0)
	for n = 0, plugin:parameter_count () - 1 do
		local label = plugin:parameter_label (n)
		controls[label] = insert:to_automatable ():automation_control (Evoral.Parameter (ARDOUR.AutomationType.PluginAutomation, 0, n), false)
	end
	return controls["Phase"] ~= nil and controls["Even"] ~= nil
end

-- What Ardour's control shows; reading it is what Ardour's controls do.
local function shown (label)
	return string.format ("%.3f", controls[label]:get_value ())
end

local function load (name)
	-- A VST2 program's name is cut to 24 characters.
	local record = plugin:preset_by_label (name)
	if not (record and record.valid) then record = plugin:preset_by_label (string.sub (name, 1, 24)) end
	assert (record and record.valid, "no preset " .. name)
	say ("pick", pick, "start", name)
	plugin:load_preset (record)
	say ("pick", pick, "returned", name)
end

return function (signal, ref, ...)
	if signal ~= LuaSignal.LuaTimerDS then return end
	tick = tick + 1
	if tick < waitUntil then return end

	if state == "start" then
		if tick < 30 or not find () then return end
		say ("ready", plugin:name ())
		state = "waitgo"
	elseif state == "waitgo" then
		local f = io.open (CONFIG.go, "r")
		if not f then return end
		f:close ()
		say ("go")
		state = CONFIG.generic and "tick" or "pick"
	elseif state == "tick" then
		controls["Phase"]:set_value (1, PBD.GroupControlDisposition.NoGroup)
		controls["Even"]:set_value (1, PBD.GroupControlDisposition.NoGroup)
		say ("ticked Phase and Even")
		state, waitUntil = "tickedpick", tick + 40
	elseif state == "tickedpick" then
		load ("Sharp Center")
		state, waitUntil = "ticked1", tick + 10
	elseif state == "ticked1" then
		say ("after 1s", "Phase", shown ("Phase"), "Even", shown ("Even"), "latency", insert:signal_latency ())
		Session:save_state ("ticked1", false, false, false, false, false)
		state, waitUntil = "ticked5", tick + 40
	elseif state == "ticked5" then
		say ("after 5s", "Phase", shown ("Phase"), "Even", shown ("Even"), "latency", insert:signal_latency ())
		Session:save_state ("ticked5", false, false, false, false, false)
		say ("saved ticked")
		state = "pick"
	elseif state == "pick" then
		if pick >= CONFIG.picks then
			say ("done")
			state = "idle"
			return
		end
		pick = pick + 1
		load (programs[(pick - 1) % #programs + 1])
		state, waitUntil = "look", tick + 15
	elseif state == "look" then
		say ("pick", pick, "latency", insert:signal_latency (), "Phase", shown ("Phase"))
		Session:save_state (string.format ("pick%02d", pick), false, false, false, false, false)
		say ("saved", pick)
		state = "pick"
	end
end
