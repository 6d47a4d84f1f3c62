#pragma once
// The data module of the representatives' movements: one rcamv row at a
// time, its key from rcamv_rcamvcod_seq, a value above zero, and the user
// and server time of its creation and of its last change. The history text
// is not in the dataset; the screen reads and writes it.

#include "registers/ModuloCadastroSimples.h"

class TDMRCAMv : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMRCAMv(QObject *dono);
    ~TDMRCAMv() override;

    TQuery &QRCAMv = Q;
    TUpdateSQL &USRCAMv = US;
    TDataSource &dsRCAMv = Ds;

    // After the required fields: the value, then the audit stamps.
    void QRCAMvBeforePost(TDataSet *DataSet);
};
