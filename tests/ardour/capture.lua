ardour {
	["type"]    = "dsp",
	name        = "Talvorine Capture",
	category    = "Utility",
	license     = "MIT",
	author      = "Vashel",
	description = [[Passes its input on and keeps a copy of it, indexed by the transport position it was heard at, in its shared memory, where the session script reads it after the transport has stopped. Keeps nothing while the transport stands.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

-- Shared memory: HEADER integers, then one float array per channel, one
-- element per transport position from 0 to capacity - 1. session.lua reads
-- it with the same layout.
--   [0] capacity in frames
--   [1] where the first rolling block started, -1 before
--   [2] where the previous rolling block ended, -1 before
--   [3] rolling blocks that did not start where the previous one ended
local HEADER = 4
local SECONDS = 6

function dsp_init (rate)
	local capacity = SECONDS * rate
	local shm = self:shmem ()
	-- Allocated here, outside the process thread, and never again.
	shm:allocate (HEADER + 2 * capacity)
	shm:clear ()
	shm:atomic_set_int (0, capacity)
	shm:atomic_set_int (1, -1)
	shm:atomic_set_int (2, -1)
end

function dsp_run (ins, outs, n_samples)
	local shm = self:shmem ()
	if Session:transport_rolling () then
		local capacity = shm:atomic_get_int (0)
		local start = Session:transport_sample ()
		local previous = shm:atomic_get_int (2)
		if previous < 0 then
			shm:atomic_set_int (1, start)
		elseif previous ~= start then
			shm:atomic_set_int (3, shm:atomic_get_int (3) + 1)
		end
		shm:atomic_set_int (2, start + n_samples)
		-- The part of this block that falls in 0 .. capacity - 1.
		local first = math.max (0, -start)
		local last = math.min (n_samples, capacity - start)
		if last > first then
			for c = 1, 2 do
				ARDOUR.DSP.copy_vector (shm:to_float (HEADER + (c - 1) * capacity + start + first),
				                        ins[c]:offset (first), last - first)
			end
		end
	end
	for c = 1, 2 do
		if ins[c] ~= outs[c] then
			ARDOUR.DSP.copy_vector (outs[c], ins[c], n_samples)
		end
	end
end
