// The compile unit that builds the tests' shared precompiled header (zun_test_pch in
// cmake/zun.cmake); it holds nothing of its own.
