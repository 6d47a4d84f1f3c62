#pragma once
// The register search form ("Pesquisar") behind the "Buscar" buttons: it
// lists the search statement sorted by the last search column, searches at
// every typed key, paints rows by up to seven colour rules, and on a choice
// reloads the calling screen's dataset with the chosen row's values as its
// parameters. It frees itself when closed.

#include "core/FormBusca.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <array>

class TLabel;

class TFormL2 : public kv::FormBusca
{
    Q_OBJECT
public:
    explicit TFormL2(QWidget *parent = nullptr);
    ~TFormL2() override;

    TQuery QueryLoc;
    TDataSource DsLoc;
    TLabel *Label2;

    // Colour rules: rows whose field `CampoCor` shows ValoresCor[i] are
    // written in CoresCor[i] (the first match), others in black.
    QString CampoCor;
    std::array<QString, 7> ValoresCor;
    std::array<TColor, 7> CoresCor{};
    bool CoresAtivas = false;
    // Fixed widths and alignments of the first ten columns.
    bool LayoutFixo = false;

    TQuery &Consulta() override { return QueryLoc; }
    void FormShow(TObject *Sender) override;
    void FormClose(TObject *Sender, TCloseAction &Action) override;
    void DBGridBKeyPress(TObject *Sender, QChar &Key) override;
    void DBGridBDblClick(TObject *Sender) override;
    void DBGridBDrawColumnCell(TObject *Sender, const QRect &Rect, int DataCol, TColumn *Column,
                               TGridDrawState State) override;

    // Moves `consulta` to the row whose column named like the calling
    // dataset's first field holds that field's value (nothing when empty).
    static void PosicionaNaFonte(TDataSet &consulta);

    static bool ColunaTexto;
    // The form while one exists.
    static TFormL2 *Instancia;
};
