#pragma once
// "Baixa de Títulos a Receber" of the receivables consultation: the
// documents the user marked there, each with the amount to receive proposed,
// edited row by row and settled together on one register through the
// document module, in one transaction. The consultation creates the form,
// loads it, shows it modally and reads Baixou afterwards.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"
#include "platform/ui/Graphics.h"

#include <QVariant>

#include <memory>

class TBitBtn;
class TCheckBox;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TPanel;
class TStatusBar;

class TFormBaixaCReceb : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormBaixaCReceb(QWidget *parent = nullptr);
    ~TFormBaixaCReceb() override;

    // True once a settlement succeeded (the form then closes itself).
    bool Baixou = false;
    // The direction handed to the settlement.
    QString Modo = QStringLiteral("RECEBER");

    TPanel *PanelTitulo;
    TEdit *EditCxCod, *EditCxDes;
    TBitBtn *bbCx, *bbBaixar, *bbCancelar;
    TCheckBox *CheckAgrupLanc, *CheckOutrasCob, *CBDescCheque;
    TDBGrid *DBGrid1;
    TPanel *PanelLegenda;
    // "Qtde.", "Valor Total" and "Valor Total Pago" with their values.
    TStatusBar *StatusLanc;
    TStatusBar *StatusBarForm;

    TQuery QueryDoc;
    TDataSource DsDoc;

    // The documents of the current company whose codes the text lists,
    // separated by commas; a code that is not a number is refused.
    void CarregarDocumentos(const QString &codigos);
    // "Baixar".
    void bbBaixarClick(TObject *Sender);
    // The rules of the column being left, on the row being edited.
    void RecalcularLinha();
    // Text colour of the row (1-based) by its status.
    TColor CorLinha(int linha) const;
    // The grid lookups of the code columns: the by-code statement (kind 1)
    // and the search (kind 2); empty for other columns.
    static QString SqlColunaGrade(const QString &campo, int tipo);
    bool JurosSugeridos() const { return m_sugJuros; }

private:
    void FormShow(TObject *Sender);
    bool Config(const char *coluna) const;
    void JurosDaDataPagamento();
    void CodigoAlterado();
    void TeclaGrade(QChar &tecla);

    bool m_sugJuros = false;
    QString m_colunaAtual;
    QVariant m_codigoEntrada;
    std::unique_ptr<TGridCustomizado> m_grade;
};
