#!/bin/sh
# Fails when an include runs upwards or sideways: the base (src/base) includes nothing of the project's other
# folders; each module (shell, network, plc, vnc) includes only the base and its own files; the app (src/app)
# sits on top of them all.
src="${1:?usage: check_include_layers.sh <host/src>}"
status=0
if grep -rnE '#include "(app|shell|network|plc|vnc)/' "$src/base"; then
  echo "the base includes a folder above it (lines above)" >&2
  status=1
fi
if grep -rnE 'namespace (app|shell|network|plc|vnc|login)\b' "$src/base"; then
  echo "the base names a folder above it (lines above)" >&2
  status=1
fi
for module in shell network plc vnc; do
  if grep -rnE '#include "(app|shell|network|plc|vnc)/' "$src/$module" | grep -v "#include \"$module/"; then
    echo "the module $module includes the app or another module (lines above)" >&2
    status=1
  fi
done
exit $status
