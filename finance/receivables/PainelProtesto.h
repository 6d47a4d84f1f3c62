#pragma once
// The filter group the two protest screens share: the date kind ("Dt.
// Lançamento" or "Dt. Vencimento", the latter preset), two dates, "Qualquer
// Data", document, invoice, collection type and partner.

#include "finance/receivables/FiltroBaixados.h"

#include <QString>
#include <QVariantList>

class QWidget;
class TColumn;
class TDBGrid;
class TDataSource;
class TQuery;
class TStatusBar;
class TToolButton;
class TCheckBox;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TRadioGroup;

namespace kv {

struct PainelProtesto {
    TGroupBox *grupo = nullptr;
    TRadioGroup *RGData = nullptr;
    TDateTimePicker *DTP1 = nullptr, *DTP2 = nullptr;
    TCheckBox *CheckQualquerData = nullptr;
    TEdit *EditDocumento = nullptr, *EditNotaFiscal = nullptr, *EditTCCod = nullptr, *EditParCod = nullptr;

    FiltroBaixados Filtro() const;
};

PainelProtesto CriaPainelProtesto(QWidget *form, const char *rotuloParceiro);

// The marking list both protest screens keep: cached documents that refuse
// insertion and deletion, their grid and the status bar with the marked
// total after its caption.
struct ListaProtesto {
    TQuery *Query = nullptr;
    TDBGrid *Grade = nullptr;
    TStatusBar *Status = nullptr;
    QString Rotulo;

    // The query's rules and its data source; the grid's double-click and
    // title clicks.
    void Prepara(TDataSource &fonte);
    // Opens the selection; the grid is editable and `gravar` enabled only
    // with rows, the mark column's title is cleared and the total shown.
    void Abre(const QString &sql, const QVariantList &valores, TToolButton *gravar);
    // The double-click: flips the current row's mark.
    void MarcaLinha();
    // The mark column's title marks every row, or unmarks all when it reads
    // "X"; another title searches its column.
    void CliqueTitulo(TColumn *coluna);
    void MostraTotal();
};

} // namespace kv
