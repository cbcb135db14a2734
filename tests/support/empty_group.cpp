// The one source of a test group whose own sources are compiled elsewhere (zun_test_group in
// cmake/zun.cmake): an object library needs a source, and this one costs next to nothing.
