#!/bin/sh
# The folders are layers: each file includes only its own layer's headers and
# those of the layers below it. Prints every include that runs upward and
# fails if there is one.
#   check_layers.sh SOURCE_DIR
cd "$1" || exit 2
# layer: the folders its files may include from
allowed() {
  case $1 in
    codec) echo "codec" ;;
    library) echo "library codec" ;;
    frame) echo "frame" ;;
    programs) echo "programs frame codec" ;;
  esac
}
status=0
for layer in codec library frame programs; do
  for file in $(find "$layer" -name '*.h' -o -name '*.cpp' | sort); do
    for included in $(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file"); do
      folder=${included%%/*}
      case " $(allowed "$layer") " in
        *" $folder "*) ;;
        *) echo "$file includes $included"; status=1 ;;
      esac
    done
  done
done
[ $status = 0 ] && echo "every include runs downward"
exit $status
