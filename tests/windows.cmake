# The Windows test programs run under Wine: one CTest test per program (each
# Wine start costs about a second, so no per-case discovery), all in one
# prefix under the build folder, made ready once by the wine.prefix fixture.
# The Linux build supplies the stand-in server and the results the Windows
# tool must match.
set(VARONEL_LINUX_BUILD "${VARONEL_ROOT}/build" CACHE PATH "The Linux build folder whose devserver and varonel-cli the Windows tests use")
set(VARONEL_DEVSERVER ${VARONEL_LINUX_BUILD}/tools/devserver/varonel-devserver)
target_compile_definitions(varonel_test_support PUBLIC VARONEL_DEVSERVER_PROGRAM="${VARONEL_DEVSERVER}")

set(VARONEL_WINEPREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(VARONEL_WINE_ENV WINEPREFIX=${VARONEL_WINEPREFIX} WINEDEBUG=-all "WINEDLLOVERRIDES=mscoree,mshtml=")

add_test(NAME wine.prefix COMMAND bash ${VARONEL_ROOT}/scripts/wine_prefix.sh ${VARONEL_WINEPREFIX} start)
set_tests_properties(wine.prefix PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
add_test(NAME wine.shutdown COMMAND bash ${VARONEL_ROOT}/scripts/wine_prefix.sh ${VARONEL_WINEPREFIX} stop)
set_tests_properties(wine.shutdown PROPERTIES FIXTURES_CLEANUP wine)

# varonel-cli.exe under Wine against the Linux build's varonel-cli.
add_test(NAME windows.end_to_end COMMAND bash ${VARONEL_ROOT}/scripts/e2e_windows.sh
  $<TARGET_FILE:varonel-cli> ${VARONEL_LINUX_BUILD})
# The single-instance mutex is one per Wine session, and core_tests keeps it
# until its program ends: varonel-cli.exe or the screenshot tests'
# varonel-launcher.exe started meanwhile would refuse with "already running".
# They never run at the same time.
set_tests_properties(windows.end_to_end PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600
  ENVIRONMENT "${VARONEL_WINE_ENV}" RESOURCE_LOCK wine-single-instance)

function(varonel_add_wine_test name)
  add_test(NAME ${name} COMMAND bash ${VARONEL_ROOT}/scripts/wine_prefix.sh ${VARONEL_WINEPREFIX} run
    $<TARGET_FILE:${name}> --gtest_color=no)
  set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 900 ENVIRONMENT "${VARONEL_WINE_ENV}")
  if(name STREQUAL "core_tests" OR name STREQUAL "ui_tests")
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK wine-single-instance)
  endif()
endfunction()

# The program the process tests copy into folders (/bin/sleep elsewhere).
add_executable(varonel-test-sleep ${CMAKE_CURRENT_SOURCE_DIR}/sleeper/main.cpp)
target_compile_definitions(varonel_test_support PUBLIC
  VARONEL_SLEEP_PROGRAM="$<TARGET_FILE:varonel-test-sleep>")
add_dependencies(varonel_test_support varonel-test-sleep)

# The releases: scripts/release.sh packs this build and the Linux one with a
# throw-away key; the installed launcher takes the single-instance mutex.
add_test(NAME windows.release COMMAND bash ${VARONEL_ROOT}/scripts/release_test.sh ${VARONEL_LINUX_BUILD}
  ${CMAKE_BINARY_DIR})
set_tests_properties(windows.release PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600
  ENVIRONMENT "${VARONEL_WINE_ENV}" RESOURCE_LOCK wine-single-instance)
