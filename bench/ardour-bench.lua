-- The plug-in in Ardour, headless: what each instance adds to the memory,
-- and what a silent instance costs beside a playing one.
--   ardour7-lua ardour-bench.lua memory FORMAT SESSION_DIR COUNT
--   ardour7-lua ardour-bench.lua silence FORMAT SESSION_DIR SECONDS
-- memory: a session of ten tracks gets one instance, which loads the library
-- and what every instance shares, then COUNT more spread over the tracks,
-- at the default settings on the engine's silence; prints how much the
-- resident set grew per instance.
-- silence: two tracks with an instance at the default settings each, one fed
-- by the test signal (test-signal.lua) and one silent, roll for SECONDS;
-- prints Ardour's own timing of each instance's calls.
local mode, format, session_dir, amount = arg[1], arg[2], arg[3], tonumber (arg[4])
local rate = 48000
local tracks = 10
local settle_us = 2000000

ARDOUR.config ():set_hide_dummy_backend (false)
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
AudioEngine:set_sample_rate (rate)
AudioEngine:set_buffer_size (512)
assert (AudioEngine:start (false) == 0, "the engine does not start")
local session = create_session (session_dir, "bench", rate)
assert (session, "no session")
local kind = format == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2

local function new_tracks (count, name)
	local all = {}
	for track in session:new_audio_track (2, 2, nil, count, name, ARDOUR.PresentationInfo.max_order,
		ARDOUR.TrackMode.Normal, true):iter () do
		all[#all + 1] = track
	end
	return all
end

local function insert (track)
	local processor = ARDOUR.LuaAPI.new_plugin (session, "Talvorine - Flux Crest", kind, "")
	assert (not processor:isnil (), "Ardour does not find the plug-in")
	track:add_processor_by_index (processor, 0, nil, true)
	return processor:to_plugininsert ()
end

local function resident_kb ()
	local f = assert (io.open ("/proc/self/status"))
	for line in f:lines () do
		local kb = line:match ("^VmRSS:%s+(%d+)")
		if kb then
			f:close ()
			return tonumber (kb)
		end
	end
	error ("no VmRSS")
end

if mode == "memory" then
	local all = new_tracks (tracks, "Track")
	insert (all[1])
	ARDOUR.LuaAPI.usleep (settle_us)
	local before = resident_kb ()
	for i = 1, amount do
		insert (all[(i - 1) % tracks + 1])
	end
	ARDOUR.LuaAPI.usleep (settle_us)
	local grown = resident_kb () - before
	print (string.format ("%s memory: %d instances added %d kB, %.0f kB each", format, amount, grown, grown / amount))
else
	local playing_track, silent_track = table.unpack (new_tracks (2, "Track"))
	local playing, silent = insert (playing_track), insert (silent_track)
	local signal = ARDOUR.LuaAPI.new_luaproc (session, "Talvorine Test Signal")
	assert (not signal:isnil (), "no test signal")
	playing_track:add_processor_by_index (signal, 0, nil, true)
	silent_track:input ():disconnect_all (nil)
	-- The test signal plays while the transport rolls; the silent instance
	-- comes to rest in the first seconds.
	session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	ARDOUR.LuaAPI.usleep (settle_us)
	playing:clear_stats ()
	silent:clear_stats ()
	ARDOUR.LuaAPI.usleep (amount * 1000000)
	local _, p = playing:get_stats (0, 0, 0, 0)
	local _, s = silent:get_stats (0, 0, 0, 0)
	print (string.format ("%s silence: per 512-sample call, playing %.1f us (%d to %d), silent %.1f us (%d to %d),"
		.. " silent/playing %.2f", format, p[3], p[1], p[2], s[3], s[1], s[2], s[3] / p[3]))
	session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
end
close_session ()
print ("done")
