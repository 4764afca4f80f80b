-- Measures what each instance adds to Ardour's memory: a session of a few
-- tracks, one instance first (which loads the library and what every
-- instance shares), then COUNT more spread over the tracks, each at its
-- default settings and running on the engine's silence.
--   ardour7-lua ardour-memory.lua FORMAT SESSION_DIR COUNT
local format, session_dir, count = arg[1], arg[2], tonumber (arg[3])
local rate = 48000
local tracks = 10
local settle_us = 2000000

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

ARDOUR.config ():set_hide_dummy_backend (false)
assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "no dummy backend")
AudioEngine:set_sample_rate (rate)
AudioEngine:set_buffer_size (512)
assert (AudioEngine:start (false) == 0, "the engine does not start")
local session = create_session (session_dir, "memory", rate)
assert (session, "no session")
local kind = format == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LV2

local list = session:new_audio_track (2, 2, nil, tracks, "Track", ARDOUR.PresentationInfo.max_order,
	ARDOUR.TrackMode.Normal, true)
local all = {}
for track in list:iter () do
	all[#all + 1] = track
end
local function insert (track)
	local processor = ARDOUR.LuaAPI.new_plugin (session, "Talvorine - Flux Crest", kind, "")
	assert (not processor:isnil (), "Ardour does not find the plug-in")
	track:add_processor_by_index (processor, 0, nil, true)
end

insert (all[1])
ARDOUR.LuaAPI.usleep (settle_us)
local before = resident_kb ()
for i = 1, count do
	insert (all[(i - 1) % tracks + 1])
end
ARDOUR.LuaAPI.usleep (settle_us)
local after = resident_kb ()
print (string.format ("%s: %d instances added %d kB, %.0f kB each", format, count, after - before,
	(after - before) / count))
close_session ()
print ("done")
