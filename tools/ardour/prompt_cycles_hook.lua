-- The body of an editor hook that prompt_cycles.sh registers with Ardour's
-- GUI (its ui_scripts file): a factory whose callback runs on Ardour's GUI
-- thread for every signal, acting on LuaTimerDS (every 100 ms). CONFIG is
-- put before it: { out = log file, requests = file of requests }.
--
-- Once the session holds the track with the plug-in, it shows Ardour's
-- mixer, where the check opens the plug-in's window from the track's strip
-- as a user does, and says "ready". After that each new line "edit" in the
-- requests file runs the mixer's action that edits the selected plug-in
-- (ProcessorMenu/edit, as its context menu's "Edit..." does: it shows the
-- plug-in's window), for when something covers the strip on the screen;
-- each is answered "done <number of the request>".
local log = io.open (CONFIG.out, "a")
local tick, ready, handled = 0, false, 0

local function say (text)
	log:write (text .. "\n")
	log:flush ()
end

return function (signal, ref, ...)
	if signal ~= LuaSignal.LuaTimerDS then return end
	tick = tick + 1
	if not ready then
		if tick < 30 then return end
		local route = Session:route_by_name ("Bass")
		if route:isnil () or route:nth_plugin (0):isnil () then return end
		Editor:access_action ("Common", "show-mixer")
		say ("ready " .. route:nth_plugin (0):name ())
		ready = true
		return
	end
	local file = io.open (CONFIG.requests, "r")
	if not file then return end
	local number = 0
	for request in file:lines () do
		number = number + 1
		if number > handled then
			if request == "edit" then Editor:access_action ("ProcessorMenu", "edit") end
			say ("done " .. number)
			handled = number
		end
	end
	file:close ()
end
