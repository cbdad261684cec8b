# The Debian packages, one per deliverable: `cmake --build --preset release
# --target package` (cpack, DEB) writes them to the build folder. Dependencies
# come from the libraries the binaries load (dpkg-shlibdeps), plus what they
# start or read at run time.
set(debian_packages quillmoor tessel quarto)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${debian_packages})
set(CPACK_PACKAGE_NAME quillmoor-suite)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Quillmoor maintainers <maintainers@quillmoor.org>")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The URE libraries quillmoor links live in the office's program folder.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${QUILL_OFFICE_PROGRAM_DIR})

set(CPACK_DEBIAN_QUILLMOOR_PACKAGE_NAME quillmoor)
set(CPACK_DEBIAN_QUILLMOOR_PACKAGE_SECTION web)
# soffice opens the workbooks (the Qt WebEngine libraries bring its helper process).
set(CPACK_DEBIAN_QUILLMOOR_PACKAGE_DEPENDS "libreoffice-calc")
# The window's captions are drawn in these faces or in faces of the same metrics.
set(CPACK_DEBIAN_QUILLMOOR_PACKAGE_RECOMMENDS
  "fonts-liberation, fonts-dejavu-core, fonts-dejavu-extra, fonts-ebgaramond")
set(CPACK_COMPONENT_QUILLMOOR_DESCRIPTION
  "post classified ads from the rows of a spreadsheet workbook
Quillmoor posts one classified advertisement per row of a workbook (xls,
xlsx or ods) through the web browser pane it hosts, page by page. The ad is
typed once; the user types only the site's verification word. LibreOffice
Calc reads and marks the workbook. Unattended batches keep a run record and
can resume. The package also holds quillmoor-localsite, a local stand-in for
the classifieds site.")

set(CPACK_DEBIAN_TESSEL_PACKAGE_NAME tessel)
set(CPACK_DEBIAN_TESSEL_PACKAGE_SECTION utils)
# Programs built against libtessel.a need ICU's headers and pkg-config file.
set(CPACK_DEBIAN_TESSEL_PACKAGE_SUGGESTS "libicu-dev")
set(CPACK_COMPONENT_TESSEL_DESCRIPTION
  "numbers in Indian-grouped words, case conversion and report columns
Tessel offers form-clearing helpers, key filters for numeric and telephone
fields, case conversion, whole numbers in English words with Indian grouping
(Hundred, Thousand, Lakh, Crore), printer codes and start columns for
fixed-width reports. The package holds the tessel command and the static
library with its headers (pkg-config name tessel).")

set(CPACK_DEBIAN_QUARTO_PACKAGE_NAME quarto)
set(CPACK_DEBIAN_QUARTO_PACKAGE_SECTION database)
# The drivers it registers data sources for, and what libquarto.a builds against.
set(CPACK_DEBIAN_QUARTO_PACKAGE_SUGGESTS "libsqliteodbc, odbc-postgresql, unixodbc-dev")
set(CPACK_COMPONENT_QUARTO_DESCRIPTION
  "database access and data-source creation through ODBC
Quarto opens a connection through unixODBC, runs SQL commands inside a
transaction, prints recordsets as CSV and creates ODBC data sources for a
fixed table of driver names. The package holds the quarto command, the static
library with its headers (pkg-config name quarto) and a data-source setup
library for drivers that ship none; quarto register-driver hands it to a
driver explicitly.")

# Every package carries its copyright notice and changelog; the changelog is
# compressed as Debian keeps it.
foreach(package ${debian_packages})
  set(changelog ${CMAKE_CURRENT_BINARY_DIR}/${package}/changelog)
  configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in ${changelog} @ONLY)
  add_custom_command(
    OUTPUT ${changelog}.gz
    COMMAND sh -c "gzip -9n < '${changelog}' > '${changelog}.gz'"
    DEPENDS ${changelog}
    VERBATIM)
  add_custom_target(${package}_changelog ALL DEPENDS ${changelog}.gz)
  install(FILES ${changelog}.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
    DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${package})
endforeach()
install(FILES ${PROJECT_SOURCE_DIR}/packaging/quillmoor.lintian-overrides
  DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME quillmoor COMPONENT quillmoor)

include(CPack)
