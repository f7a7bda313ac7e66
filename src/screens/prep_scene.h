// The preparation (sortie) screen, scene 3.
#pragma once

void UpdatePrepScene();
