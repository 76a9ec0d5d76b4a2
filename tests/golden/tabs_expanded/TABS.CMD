	
ab	c
	!
