/* Prints the MEX file version the installing Octave stamps into every
   module file it links (`mkoctfile --mex` defines the constant); linking
   fails where this Octave defines none. */
#include <stdio.h>

extern const int __octave_mex_soversion__;

int main(void) {
  printf("%d\n", __octave_mex_soversion__);
  return 0;
}
