#!/bin/sh
# Fails when an include runs upwards: the base (src/base) includes nothing of the project's other folders, and no
# module (shell, network, plc, vnc) includes the app (src/app), which sits on top of them all.
src="${1:?usage: check_include_layers.sh <host/src>}"
status=0
if grep -rnE '#include "(app|shell|network|plc|vnc)/' "$src/base"; then
  echo "the base includes a folder above it (lines above)" >&2
  status=1
fi
if grep -rnE '#include "app/' "$src/shell" "$src/network" "$src/plc" "$src/vnc"; then
  echo "a module includes the app above it (lines above)" >&2
  status=1
fi
exit $status
