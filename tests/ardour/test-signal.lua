ardour {
	["type"]    = "dsp",
	name        = "Talvorine Test Signal",
	category    = "Utility",
	license     = "MIT",
	author      = "Vashel",
	description = [[Noise bursts that are a function of the transport position alone, so that an export can be repeated outside the host to the bit. Silent while the transport stands.]]
}

function dsp_ioconfig ()
	return { { audio_in = 2, audio_out = 2 } }
end

-- The same function as test_signal in compare.py: a 64-bit integer hash of
-- the position and channel, scaled to -0.5 .. 0.5, every other 10000-sample
-- stretch at a quarter of the level.
local function sample_at (position, channel)
	local x = position * 2 + channel
	x = (x ~ (x >> 33)) * 0xff51afd7ed558ccd
	x = (x ~ (x >> 33)) * 0xc4ceb9fe1a85ec53
	x = x ~ (x >> 33)
	local value = ((x >> 40) / 16777216.0) - 0.5
	if (position // 10000) % 2 == 1 then
		value = value * 0.25
	end
	return value
end

function dsp_run (ins, outs, n_samples)
	local rolling = Session:transport_rolling ()
	local start = Session:transport_sample ()
	for c = 1, 2 do
		local out = outs[c]:array ()
		for i = 1, n_samples do
			local position = start + i - 1
			if rolling and position >= 0 then
				out[i] = sample_at (position, c - 1)
			else
				out[i] = 0
			end
		end
	end
end
