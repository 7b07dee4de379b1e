## What a worker process of the parallel package makes of the call c: its
## outcome, then the same call again after the module file is cleared from
## the worker (unmapped, and loaded again by the second call). `cleared`
## says whether the clear did unmap it, or else whether the file is one that
## takes complex arrays interleaved: Octave 7.3 and 9.4 keep every file that
## carries the marker of that interface mapped after clear (any such file,
## one of a single line of C too), Octave 11.3 unmaps it.
function [first, again, cleared] = worker_outcomes (c)
  first = call_outcome (c);
  file = which (c.name);
  clear (c.name);
  cleared = isempty (strfind (fileread ("/proc/self/maps"), ["/" c.name "." mexext()])) ...
            || ! isempty (strfind (fileread (file), "__mx_has_interleaved_complex__"));
  again = call_outcome (c);
endfunction
