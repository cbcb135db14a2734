// The only source of a test group whose files compile in a batch shared by the groups of its
// program (zun_test_share_batches in cmake/zun.cmake): the group target stays, with its
// dependencies and libraries, and compiles nothing of its own.
#pragma once
