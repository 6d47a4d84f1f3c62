#pragma once
// A barcode count of the current user, without a window: a count row of
// `contagem` and one `contagemi` row per reading. A user has at most one
// open barcode count, resumed when the screen opens again. Every change is
// stored at once, in a transaction of its own.

#include "platform/db/Decimal.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/db/TUpdateSQL.h"

#include <QString>

#include <functional>

namespace kv {

// The product a barcode reads: only the barcode of the product's packaging
// of type 'P' counts.
struct LeituraCodigoBarras {
    bool encontrado = false;
    int procod = 0;
    QString prodes;
    // The description from its 35th character on.
    QString complemento;
    int uvecod = 0;
    QString uvedes;
    QString uveun;
    Decimal uvemult;
};

class ContagemCodigoBarras
{
public:
    ContagemCodigoBarras();
    ~ContagemCodigoBarras();
    ContagemCodigoBarras(const ContagemCodigoBarras &) = delete;
    ContagemCodigoBarras &operator=(const ContagemCodigoBarras &) = delete;

    TQuery QueryContagem;
    TUpdateSQL USContagem;
    TDataSource DsContagem;
    TQuery QueryContagemI;
    TUpdateSQL USContagemI;
    TDataSource DsContagemI;

    // Told whenever the count shown or its readings changed.
    std::function<void()> OnMudou;

    // Shows the user's open barcode count (the oldest), or none.
    void Retoma();
    // The barcode count shown, 0 when none; whether it is open; its readings.
    int Contagem() const;
    bool Aberta() const;
    int Itens() const;

    // Starts a new barcode count of the user in the current company.
    void Inicia();
    static LeituraCodigoBarras LeCodigo(const QString &codigoBarras);
    // Stores one reading of the open count: the quantity as typed, a whole
    // number (empty is 0; "2,5", a negative or any other text raises
    // EValorInvalido naming "Qtde" and stores nothing); the multiplier a
    // whole number too (0 when it is not one).
    void IncluiItem(const QString &codigoBarras, const LeituraCodigoBarras &leitura, const QString &quantidade);
    // Closes the count with its end time (it keeps its start time).
    void Finaliza();
    // Deletes the count (one without readings).
    void Cancela();

private:
    void abre(int contagem);
    void grava(TDataSource &fonte);
};

} // namespace kv
