// Tests of the settings exports follow.
