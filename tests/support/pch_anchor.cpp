// The source of the targets that hold the tests' precompiled headers (it has nothing of its own).
