## Prints the compiler definitions that tell the Octave adapter whether this
## Octave keeps a MEX file's results as made (1) or copies them on return
## (0), full and sparse ones apart: e.g.
##   -DTINTORA_OCTAVE_KEEPS_FULL=1 -DTINTORA_OCTAVE_KEEPS_SPARSE=0
## Run with the compiled probe result_route.mex on the path.
function result_route ()
  printf ("-DTINTORA_OCTAVE_KEEPS_FULL=%d -DTINTORA_OCTAVE_KEEPS_SPARSE=%d\n",
          keeps ("full"), keeps ("sparse"));
endfunction

function kept = keeps (kind)
  [made, made_at] = result_route_probe (kind);
  kept = result_route_probe (made) == made_at;
endfunction
