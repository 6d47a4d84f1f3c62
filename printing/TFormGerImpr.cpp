/*
 * A print manager dialog that lists the gerimpr layouts of the operation whose code is in
 * Operacao. FormShow must run before ShowModal, because it opens the query and selects the row.
 * The selected row's gerimprtipo chooses the route. "J" runs a Jasper report in the chosen format.
 * "R" runs the RAV report routine registered for the operation. Any other type runs the text
 * routine of the five operations that have one. The format choice is visible only on "J" rows,
 * kept in step by AfterScroll. A finished print closes the dialog with mrOk.
 */
#include "printing/TFormGerImpr.h"

#include "core/GanchosImpressao.h"
#include "core/Mensagem.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "printing/CondicaoImpressao.h"
#include "printing/RegistroImpressao.h"

#include <QRegularExpression>

namespace {

// The five operations that have text prints; any other code prints nothing
// with a text layout.
const QStringList kOperacoesTexto{QStringLiteral("RASCUNHO_NF"), QStringLiteral("MAPA_SEP_PED"),
                                  QStringLiteral("MAPA_SEP_CAR"), QStringLiteral("PEDIDO_VENDA"),
                                  QStringLiteral("ROMANEIO")};
// The order matches the format radio's items, so index 0 "Visualização" maps to "VIS" and index 7
// "Impressora" maps to "IMPR".
const QStringList kFormatos{QStringLiteral("VIS"), QStringLiteral("XLS"),  QStringLiteral("PDF"),
                            QStringLiteral("TXT"), QStringLiteral("CSV"),  QStringLiteral("HTML"),
                            QStringLiteral("DOCX"), QStringLiteral("IMPR")};

} // namespace

TFormGerImpr::TFormGerImpr(QWidget *parent)
    : TForm(parent)
    , GroupBox1(new TGroupBox(this, QStringLiteral("Opções de Layout")))
    , DBGrid1(new TDBGrid(GroupBox1))
    , RGFormatoSaida(new TRadioGroup(this, QStringLiteral("Formato de Saída")))
    , CheckBox1(new TCheckBox(this, QStringLiteral("Não perguntar novamente")))
    , cbExibSQL(new TCheckBox(this, QStringLiteral("Exibe parametros")))
    , bbImpr(new TBitBtn(this, QStringLiteral("&Imprimir")))
{
    setObjectName(QStringLiteral("FormGerImpr"));
    SetCaption(QStringLiteral("Gerenciador de Impressão - [v22.08.12.01]"));
    setFixedSize(460, 380);
    SetKeyPreview(true);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(8, 8, 444, 180);
    DsLay.SetDataSet(&QueryLay);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setGeometry(8, 20, 428, 150);
    DBGrid1->SetReadOnly(true);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    QFont negrito = DBGrid1->font();
    negrito.setBold(true);
    DBGrid1->setFont(negrito);
    DBGrid1->SetDataSource(&DsLay);
    TColumn *relatorio = DBGrid1->AddColumn(QStringLiteral("gerimprrelatorio"));
    relatorio->Title()->SetCaption(QStringLiteral("Relatório"));
    relatorio->SetWidth(230);
    relatorio->SetColor(clWhite);
    TColumn *arquivo = DBGrid1->AddColumn(QStringLiteral("gerimprarquivo"));
    arquivo->Title()->SetCaption(QStringLiteral("Arquivo"));
    arquivo->SetWidth(181);
    RGFormatoSaida->setObjectName(QStringLiteral("RGFormatoSaida"));
    RGFormatoSaida->setGeometry(8, 194, 444, 110);
    RGFormatoSaida->SetColumns(3);
    RGFormatoSaida->SetItems({QStringLiteral("Visualização"), QStringLiteral("Xls(Excel)"), QStringLiteral("PDF"),
                              QStringLiteral("Texto"), QStringLiteral("CSV"), QStringLiteral("Html (Página Web)"),
                              QStringLiteral("Docx (Word)"), QStringLiteral("Impressora")});
    RGFormatoSaida->SetItemIndex(0);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(8, 312, 200, 20);
    cbExibSQL->setObjectName(QStringLiteral("cbExibSQL"));
    cbExibSQL->setGeometry(8, 336, 200, 20);
    bbImpr->setObjectName(QStringLiteral("bbImpr"));
    bbImpr->setGeometry(340, 330, 110, 30);

    QueryLay.SetDatabase(vuzov);
    QueryLay.SQL.SetText(QStringLiteral(
        R"(select gerimpr.*,opgerimprsigla from gerimpr join operacaogerimpr on gerimpropgerimprcodigo=opgerimprcodigo where opgerimprsigla=:0)"));
    QueryLay.AfterScroll = [this](TDataSet *d) { QueryLayAfterScroll(d); };
    bbImpr->OnClick = [this](TObject *s) { bbImprClick(s); };
    DBGrid1->OnKeyPress = [this](TObject *s, QChar &k) { DBGrid1KeyPress(s, k); };
    OnKeyDown = [this](TObject *s, quint16 &k, TShiftState sh) { FormKeyDown(s, k, sh); };
}

TFormGerImpr::~TFormGerImpr()
{
    // The scroll handler is detached first, so no scroll raised while the dataset is torn down
    // reaches a form being destroyed.
    QueryLay.AfterScroll = nullptr;
}

bool TFormGerImpr::FormShow(TObject *)
{
    GroupBox1->SetCaption(QStringLiteral("Opções de Layout -> \"") + Operacao + u'"');
    // Controls stay disabled while the query reopens, so the grid does not follow each step. The
    // parameter binds the operation's code.
    QueryLay.DisableControls();
    QueryLay.Close();
    QueryLay.Params[0].SetAsString(Operacao);
    QueryLay.Open();
    QueryLay.EnableControls();
    if (QueryLay.IsEmpty())
        return false;
    // The operation's default row; without one the last row stays current.
    bool padrao = false;
    // The scan starts at the first row and stops on the first row marked "S". For rows marked N,
    // S, N the cursor stays on the second row.
    for (; !QueryLay.Eof(); QueryLay.Next()) {
        if (QueryLay.FieldByName(QStringLiteral("gerimprpadrao"))->AsString() == QLatin1String("S")) {
            padrao = true;
            break;
        }
    }
    if (!padrao)
        QueryLay.Last();
    // The call is made directly so the format radio matches the row left current, whether the scan
    // stopped or Last moved the cursor.
    QueryLayAfterScroll(&QueryLay);
    return true;
}

void TFormGerImpr::FormKeyDown(TObject *, quint16 &Key, TShiftState)
{
    TeclaForm(nullptr, Key, nullptr, this);
}

void TFormGerImpr::DBGrid1KeyPress(TObject *Sender, QChar &Key)
{
    // Enter in the grid prints the current layout, as the button does.
    if (Key == QChar(13))
        bbImprClick(Sender);
}

void TFormGerImpr::QueryLayAfterScroll(TDataSet *)
{
    RGFormatoSaida->setVisible(QueryLay.Active() && !QueryLay.IsEmpty()
                               && QueryLay.FieldByName(QStringLiteral("gerimprtipo"))->AsString() == QLatin1String("J"));
}

void TFormGerImpr::bbImprClick(TObject *)
{
    // A code below 1 counts as no layout selected, the same as a closed or empty query.
    if (!QueryLay.Active() || QueryLay.IsEmpty()
        || QueryLay.FieldByName(QStringLiteral("gerimprcodigo"))->AsInteger() < 1) {
        Mensagem(QStringLiteral("Selecione um layout de impressão"), 4);
        return;
    }
    const QString arquivo = QueryLay.FieldByName(QStringLiteral("gerimprarquivo"))->AsString();
    if (QueryLay.FieldByName(QStringLiteral("gerimprtipo"))->AsString() == QLatin1String("J")) {
        // value() with a default turns an index out of range, such as -1 when nothing is selected,
        // into "VIS".
        const QString formato = kFormatos.value(RGFormatoSaida->ItemIndex(), kFormatos[0]);
        const QVariant parcod = RetornaValor(QStringLiteral("select parcod from par where parcod = :0"), CodigoUsuario);
        // A parcod of 0, or a null one that converts to 0, leaves the user empty.
        const QString usuario = parcod.toInt() != 0 ? parcod.toString() : QString();
        const QString parametros = kv::ParametrosRelatorio(Parametros, usuario);
        // The built parameters are shown before the report runs, so the user sees exactly what is
        // sent.
        if (cbExibSQL->Checked())
            Mensagem(parametros, 8);
        ExecutaRelatorioJasper(arquivo, parametros, formato, QStringLiteral("N"));
    } else if (QueryLay.FieldByName(QStringLiteral("gerimprtipo"))->AsString() == QLatin1String("R")) {
        // A report file of the folder "RAV", run by the routine of the
        // operation's owner; the stored name reaches no other folder.
        const QString sigla = QueryLay.FieldByName(QStringLiteral("opgerimprsigla"))->AsString();
        // The name must start with a letter, digit or underscore, be at most 80 characters and
        // contain no slash. Dots are allowed, so ".." is refused separately. "mapa.rav" passes,
        // while "../x.rav" and "a..b" fail.
        static const QRegularExpression nomeSimples(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]{0,79}$"));
        if (!nomeSimples.match(arquivo).hasMatch() || arquivo.contains(QStringLiteral("..")))
            throw Exception(QStringLiteral("Arquivo de relatório inválido: ") + arquivo.left(80));
        const kv::RotinaRelatorioGerImpr rotina = kv::RotinaRelatorio(sigla);
        if (!rotina)
            throw Exception(kv::RotinaIndisponivel(QStringLiteral("Relatório de ") + sigla));
        rotina(arquivo, Parametros);
    } else {
        const QString sigla = QueryLay.FieldByName(QStringLiteral("opgerimprsigla"))->AsString();
        // An operation outside the list prints nothing and still closes with mrOk.
        if (kOperacoesTexto.contains(sigla)) {
            // The condition is built, and refused, before any routine runs.
            const QString condicao = kv::CondicaoGerImpr(Parametros);
            const kv::RotinaTextoGerImpr rotina = kv::RotinaTexto(sigla);
            if (!rotina)
                throw Exception(kv::RotinaIndisponivel(QStringLiteral("Impressão em texto de ") + sigla));
            rotina(arquivo, condicao);
        }
    }
    // This point is reached only when no step above threw.
    SetModalResult(mrOk);
}

namespace kv {

void MostraTFormGerImpr(const QString &operacao, const QString &parametros)
{
    TFormGerImpr form;
    form.Operacao = operacao;
    form.Parametros = parametros;
    // An operation with no layouts never shows the dialog.
    if (!form.FormShow(&form))
        Abort();
    form.ShowModal();
}

} // namespace kv
