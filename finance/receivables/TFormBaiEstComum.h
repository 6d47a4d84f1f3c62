#pragma once
// What the two reversal screens of written-off documents share
// ("Estorno de baixas a receber" and "a pagar"): the current company's
// written-off documents of one side, filtered and listed for marking;
// "Estornar" reverses the marked ones, each in its own transaction, and
// stops at the first refusal (those before it stay reversed). A side gives
// its names, its document kinds, the checks before the reversal and the
// reversal itself.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QDateTime>
#include <QList>
#include <QPair>

#include <functional>
#include <memory>

namespace kv {
struct PainelBaixados;
}
class TBitBtn;
class TCheckBox;
class TColumn;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TGridCustomizado;
class TGroupBox;
class TPanel;
class TRadioGroup;
class TStatusBar;
class TToolBar;
class TToolButton;

class TFormBaiEstComum : public TFormBase
{
    Q_OBJECT
public:
    ~TFormBaiEstComum() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbEstornar, *tbSelecionar, *tbAjuda, *tbSair;
    TGroupBox *GroupBoxFiltro;
    TRadioGroup *RGData;
    TDateTimePicker *DTP1, *DTP2;
    TCheckBox *CheckQualquerData;
    TEdit *EditDocumento, *EditNotaFiscal, *EditValor;
    TEdit *EditTCCod, *EditTCDes, *EditDevCod, *EditDevDes;
    TBitBtn *bbTC, *bbDev;
    // The box titled over the grid, when the screen gives its grid a title.
    TGroupBox *GroupBoxGrade = nullptr;
    TDBGrid *DBGrid1;
    TStatusBar *StatusBar1;
    TQuery QueryDoc;
    TDataSource DsDoc;

    // The workstation's clock, which stamps the cancelled movements' status
    // rows.
    std::function<QDateTime()> RelogioEstacao = [] { return QDateTime::currentDateTime(); };

    void FormShow(TObject *Sender);
    void tbSelecionarClick(TObject *Sender);
    void tbEstornarClick(TObject *Sender);

protected:
    // `tiposDoc`: the document kinds listed, as an SQL list ("('CRC','CRO')");
    // `tituloGrade`: the title of the box around the grid, none when empty.
    TFormBaiEstComum(QWidget *parent, const QString &nome, const QString &titulo, const QString &painel,
                     const QString &tiposDoc, const QString &tituloGrade = {});

    // Whether to go on with the marked rows: each side asks and refuses in
    // its own order.
    virtual bool AceitaEstorno(const QList<QPair<int, int>> &marcados) = 0;
    // Reverses the marked documents in order; raises at the first refusal.
    virtual void Estorna(const QList<QPair<int, int>> &marcados) = 0;

    bool PerguntaEstorno();
    // False, with the message at `icone`, when nothing is marked.
    static bool TemMarcados(const QList<QPair<int, int>> &marcados, int icone);

private:
    // The marked rows' (document, company), in list order.
    QList<QPair<int, int>> Marcados();
    // Panel 1: the face value of the marked rows.
    void MostraTotal();

    QString m_tiposDoc;

    std::unique_ptr<TGridCustomizado> m_marcas;
    std::unique_ptr<kv::PainelBaixados> m_filtro;
};
