# The frozen migration texts go into the host library byte for byte through the assembler's .incbin, so neither
# the compiler nor a line-end conversion can alter them (see also .gitattributes).
set(ZELMO_MIGRATION_0001 "${CMAKE_CURRENT_SOURCE_DIR}/src/app/migrations/0001_create_ship_cache_tables.sql")
set(ZELMO_MIGRATION_ASM "${CMAKE_CURRENT_BINARY_DIR}/migrations/migration_texts.S")
file(CONFIGURE OUTPUT "${ZELMO_MIGRATION_ASM}" CONTENT [[
    .section .rodata
    .global zelmo_migration_0001_begin
    .global zelmo_migration_0001_end
zelmo_migration_0001_begin:
    .incbin "@ZELMO_MIGRATION_0001@"
zelmo_migration_0001_end:
    .section .note.GNU-stack,"",@progbits
]] @ONLY)
set_source_files_properties("${ZELMO_MIGRATION_ASM}" PROPERTIES OBJECT_DEPENDS "${ZELMO_MIGRATION_0001}")
target_sources(zelmo_core PRIVATE "${ZELMO_MIGRATION_ASM}")
