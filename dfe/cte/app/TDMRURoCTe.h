#pragma once
// Holds the CT-e component of the program with its fixed settings; the
// issue service applies the company's configuration on top of them.

#include "dfe/cte/TRURoCTe.h"

#include <QObject>

class TDMRURoCTe : public QObject
{
public:
    explicit TDMRURoCTe(QObject *AOwner = nullptr);
    ~TDMRURoCTe() override;

    cte::TRURoCTe RURoCTe1;
};
