#pragma once
// The data module of the vehicle register. The loading assembly, the gate
// and the NF-e transport group read `vei`, so the vehicle's rules live here
// and not in the screen: required fields, the plate kept as its letters and
// digits, and one plate per state.

#include "registers/ModuloCadastroSimples.h"

#include <QString>

class TDMVei : public kv::ModuloCadastroSimples
{
    Q_OBJECT
public:
    explicit TDMVei(QObject *dono);
    ~TDMVei() override;

    TQuery &QVei = Q;
    TUpdateSQL &UsVei = US;
    TDataSource &DsVei = Ds;

    // Raises on the plate field, with the other vehicle's description, when
    // another vehicle holds the current one's plate in its state. Run by the
    // post under a lock keyed by plate and state, so that two workstations
    // registering one plate at once check one after the other.
    void ValidarPlaca(TDataSet *DataSet);

    // The plate as stored: letters (without accents, in upper case) and
    // digits only.
    static QString PlacaReduzida(const QString &placa);
};
