namespace quelvar::journeys {}
