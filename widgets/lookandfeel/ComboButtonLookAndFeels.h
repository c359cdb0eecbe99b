#pragma once

#include "widgets/lookandfeel/LookAndFeelCustom.h"

// The looks of the plot configuration panel's combo-style buttons. For now
// each draws exactly as LookAndFeelCustom does; each keeps its own class so
// the panel can give every kind of button its own look without changing its
// owners. Message thread.
class LookAndFeelComboButton : public LookAndFeelCustom
{
};

class LookAndFeelColourComboButton : public LookAndFeelCustom
{
};

class LookAndFeelStyleComboButton : public LookAndFeelCustom
{
};
