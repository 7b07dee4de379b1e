## What a worker process of the parallel package makes of the call c: its
## outcome, then the same call again after the module file is cleared from
## the worker (unmapped, and loaded again by the second call). `cleared`
## says whether the clear did unmap it.
function [first, again, cleared] = worker_outcomes (c)
  first = call_outcome (c);
  clear (c.name);
  cleared = isempty (strfind (fileread ("/proc/self/maps"), ["/" c.name "." mexext()]));
  again = call_outcome (c);
endfunction
