# Writes Zandrit's desktop entry and the file managers' "Zu Zandrit hinzufügen" (a Dolphin
# service menu, a Nemo action, a Nautilus script) for the program installed under
# CMAKE_INSTALL_PREFIX, and puts Zandrit's icon into the hicolor theme under the application id
# (the full-colour one and the symbolic one). Run by `cmake --install`, with ZANDRIT_APP_ID,
# ZANDRIT_ICON and ZANDRIT_DATA_DIR set before.
set(program "${CMAKE_INSTALL_PREFIX}/bin/zandrit")

# Exec of a desktop entry: a "%" doubled; a path with other than plain characters quoted (plain
# paths stay unquoted, since simple Exec readers such as xdg-open's own do not undo quoting).
string(REPLACE "%" "%%" ZANDRIT_EXEC "${program}")
if(ZANDRIT_EXEC MATCHES "[^A-Za-z0-9/._+@,=-]")
    set(ZANDRIT_EXEC "\"${ZANDRIT_EXEC}\"")
endif()
# For a shell, and for Nemo, which splits its Exec line with GLib's shell rules: the path in
# single quotes, each single quote in it closed, escaped and opened again.
string(REPLACE "'" "'\\''" quoted "${program}")
set(ZANDRIT_SHELL_PROGRAM "'${quoted}'")
# In a key file a backslash is written twice.
string(REPLACE "\\" "\\\\" ZANDRIT_NEMO_PROGRAM "${ZANDRIT_SHELL_PROGRAM}")

set(share "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/share")
set(entry "${share}/applications/${ZANDRIT_APP_ID}.desktop")
set(service_menu "${share}/kio/servicemenus/${ZANDRIT_APP_ID}.add.desktop")
set(nemo_action "${share}/nemo/actions/${ZANDRIT_APP_ID}.add.nemo_action")
set(nautilus_script "${share}/nautilus/scripts/Zu Zandrit hinzufügen")
configure_file("${ZANDRIT_DATA_DIR}/zandrit.desktop.in" "${entry}" @ONLY)
configure_file("${ZANDRIT_DATA_DIR}/zandrit-servicemenu.desktop.in" "${service_menu}" @ONLY)
configure_file("${ZANDRIT_DATA_DIR}/zandrit.nemo_action.in" "${nemo_action}" @ONLY)
configure_file("${ZANDRIT_DATA_DIR}/zandrit-nautilus-script.in" "${nautilus_script}" @ONLY)
set(icon "${share}/icons/hicolor/scalable/apps/${ZANDRIT_APP_ID}.svg")
set(symbolic_icon "${share}/icons/hicolor/symbolic/apps/${ZANDRIT_APP_ID}-symbolic.svg")
configure_file("${ZANDRIT_DATA_DIR}/icons/zandrit.svg" "${icon}" COPYONLY)
configure_file("${ZANDRIT_DATA_DIR}/icons/zandrit-symbolic.svg" "${symbolic_icon}" COPYONLY)
# KDE runs service menus from the user's folders only when they are executable; Nautilus lists
# only executable scripts.
foreach(file IN ITEMS "${service_menu}" "${nautilus_script}")
    file(CHMOD "${file}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
                                     GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endforeach()
foreach(file IN ITEMS "${entry}" "${service_menu}" "${nemo_action}" "${nautilus_script}" "${icon}"
                     "${symbolic_icon}")
    message(STATUS "Installing: ${file}")
endforeach()
