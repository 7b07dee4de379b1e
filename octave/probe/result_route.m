## Prints the compiler definitions that tell the Octave adapter whether this
## Octave keeps a MEX file's results as made (1) or copies them on return
## (0), full double, uint8 and sparse ones apart (Octave 11.3 keeps doubles
## but copies uint8 arrays): e.g.
##   -DTINTORA_OCTAVE_KEEPS_FULL=1 -DTINTORA_OCTAVE_KEEPS_UINT8=0 -DTINTORA_OCTAVE_KEEPS_SPARSE=1
## Run with the compiled probe result_route.mex on the path.
function result_route ()
  printf ("-DTINTORA_OCTAVE_KEEPS_FULL=%d -DTINTORA_OCTAVE_KEEPS_UINT8=%d -DTINTORA_OCTAVE_KEEPS_SPARSE=%d\n",
          keeps ("full"), keeps ("uint8"), keeps ("sparse"));
endfunction

function kept = keeps (kind)
  [made, made_at] = result_route_probe (kind);
  kept = result_route_probe (made) == made_at;
endfunction
