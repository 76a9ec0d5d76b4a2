; fine
!!!
