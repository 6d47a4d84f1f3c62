/*
 * Maintains the commission, discount and deduction rates per collection type for one
 * representative category and the session company. The screen creates no data module of its own:
 * it drives QueryCRTC and DsCRTC of the sales module, whose parameters are the header category and
 * CodigoEmpresa. Enter in % Dedução stores the typed entry in the cached list, and choosing a type
 * offers to alter or delete its row. Gravar applies the list through GravaDados; Desiste drops the
 * pending changes and reopens the list.
 */
#include "commercial/commissions/TFormCRTC.h"

#include "core/CamposCodigo.h"
#include "core/DialogosBusca.h"
#include "core/EstadoBotoes.h"
#include "core/FiltrosTecla.h"
#include "core/Mensagem.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "platform/db/NumeroDigitado.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/util/BaseException.h"
#include "registers/TDMVen.h"

#include <QApplication>

TFormCRTC *FormCRTC = nullptr;

namespace {

// A typed percentage; an empty field was set to "0" before. Text that is no
// number raises the run-time's conversion error.
kv::Decimal percentual(const TEdit *e)
{
    // Called only after ArmazenaEntrada has put 0 in empty fields, so the throw is reached only by
    // text that LeNumeroDigitado cannot read; ArmazenaEntrada does not catch it.
    kv::Decimal v;
    if (kv::LeNumeroDigitado(e->Text(), &v))
        return v;
    throw kv::EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(e->Text().trimmed()));
}

} // namespace

TFormCRTC::TFormCRTC(QWidget *parent)
    : kv::FormTabelaCategoria(
          parent, {QStringLiteral("FormCRTC"), QStringLiteral("Manutenção de Comissões por Tipo de Cobrança"),
                   QStringLiteral("Comissões/Tipo de Cobrança"), "Categoria de R.C.A.", "EditAux", "EditRCADes",
                   QStringLiteral("select crdes from cr where crcod = :0"),
                   QStringLiteral("select crcod,crdes from cr where crdes like :0 order by crdes"), 88, true, false})
{
    resize(700, 520);
    TDMVen &dm = ModuloVendas();
    GroupBox1->setGeometry(8, 50, 680, 100);
    Tipo = kv::CodigoComLookup(GroupBox1, "Edit1", "Tipo de Cobrança", 8, 8,
                               ProvedorSQL(QStringLiteral("select tcdes from tc where tccod=:0"),
                                               QStringLiteral("select tccod,tcdes from tc where tcdes like :0 order by "
                                                              "tcdes")));
    Tipo.botao->SetName(QStringLiteral("bbCE"));
    Tipo.descricao->SetName(QStringLiteral("EditCEDes"));
    Tipo.codigo->SetMaxLength(8);
    // Edit1 is the same control as Tipo.codigo, so the entry list, the first field and the grid
    // copy all act on the lookup's code.
    Edit1 = Tipo.codigo;
    const auto campo = [this](const char *nome, const char *rotulo, int x) {
        kv::RotuloEm(GroupBox1, rotulo, x, 50);
        auto *e = new TEdit(GroupBox1);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, 66, 90, 22);
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), true, false); };
        return e;
    };
    Edit2 = campo("Edit2", "% Comissão", 8);
    Edit3 = campo("Edit3", "% Desconto", 106);
    Edit4 = campo("Edit4", "% Dedução", 204);
    // This replaces the handler set by campo, so the filter is repeated; Enter is swallowed and
    // stores the entry.
    Edit4->OnKeyPress = [this](TObject *, QChar &k) {
        FiltraValor(k, Edit4->Text(), true, false);
        if (k == QChar(13)) {
            k = QChar();
            ArmazenaEntrada();
        }
    };
    Tipo.botao->OnClick = [this](TObject *s) {
        if (Tipo.lookup->ExecutarLookup(s))
            TipoEscolhido();
    };

    DBGrid1 = kv::GradeEm(Corpo, "DBGrid1", &dm.DsCRTC, 8, 156, 680, 280,
                          {{"crtctccod", "Tipo de Cobrança"},
                           {"CrtctcDes", "Descrição"},
                           {"crtcperccom", "% Comissão"},
                           {"crtcpercdesc", "% Desconto"},
                           {"crtcpercded", "% Dedução"}});
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Copies only the type code of the current row; the rates are not copied.
    DBGrid1->OnDblClick = [this](TObject *) {
        if (Alterando() && ModuloVendas().QueryCRTC.Active() && !ModuloVendas().QueryCRTC.IsEmpty())
            PreencheDaBusca(&ModuloVendas().DsCRTC, {Edit1}, false, {QStringLiteral("crtctccod")});
    };

    UltimoCampo = Edit4;
    // The form is prepared on each show, and its state text is set to Consultando.
    OnShow = [this](TObject *) {
        IniciaForm(this, nullptr);
        kv::MostraTextoEstado(this, QStringLiteral("Consultando"), false);
    };
    OnClose = [this](TObject *s, TCloseAction &a) {
        // The sales module may already be gone when this screen closes, so its query is closed
        // only while DMVen still exists.
        if (DMVen)
            DMVen->QueryCRTC.Close();
        TFormBase::FormClose(s, a);
    };
    Estado(false);
}

TFormCRTC::~TFormCRTC()
{
    // Closed without the close question (the program ending): what was not
    // saved is dropped.
    if (DMVen && DMVen->QueryCRTC.Active()) {
        DMVen->QueryCRTC.CancelUpdates();
        DMVen->QueryCRTC.Close();
    }
    if (FormCRTC == this)
        FormCRTC = nullptr;
}

QList<QWidget *> TFormCRTC::CamposEntrada() const
{
    return {Edit1, Edit2, Edit3, Edit4};
}

QList<QWidget *> TFormCRTC::Descricoes() const
{
    return {Tipo.descricao};
}

QList<QWidget *> TFormCRTC::Botoes() const
{
    return {Tipo.botao};
}

QWidget *TFormCRTC::PrimeiroCampo() const
{
    return Edit1;
}

void TFormCRTC::Escolhe(int codigo)
{
    MostraCabecalho(codigo);
    TQuery &q = ModuloVendas().QueryCRTC;
    q.Close();
    q.Params[0].SetAsInteger(codigo);
    // Both parameters are set on the shared query; Desiste later reopens it with the same values.
    q.Params[1].SetAsInteger(CodigoEmpresa);
    q.Open();
    // Alterar is enabled for any code here, 0 included.
    tbAlterar->SetEnabled(true);
    MostraEstado(&ModuloVendas().DsCRTC, this);
}

void TFormCRTC::TipoEscolhido()
{
    const QString tipo = Edit1->Text().trimmed();
    if (!Alterando() || tipo.isEmpty())
        return;
    TQuery &q = ModuloVendas().QueryCRTC;
    // Only a type already in the list leads to the alter or delete question; an unknown code is
    // left for a new entry.
    if (!q.Locate(QStringLiteral("crtctccod"), StrToInt(tipo)))
        return;
    const QString resposta = RegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        Edit2->SetText(q.FieldByName(QStringLiteral("crtcperccom"))->AsDecimal().format(u"0.##"));
        Edit3->SetText(q.FieldByName(QStringLiteral("crtcpercdesc"))->AsDecimal().format(u"0.##"));
        Edit4->SetText(q.FieldByName(QStringLiteral("crtcpercded"))->AsDecimal().format(u"0.##"));
        Edit2->SetFocus();
        return;
    }
    // Deletion removes the row from the list without any check on other tables; the database sees
    // it only on Gravar.
    if (resposta == QLatin1String("mrExcluir"))
        q.Delete();
    LimpaEntrada();
}

void TFormCRTC::ArmazenaEntrada()
{
    if (!Alterando())
        return;
    if (Edit1->Text().trimmed().isEmpty()) {
        Mensagem(QStringLiteral("Informe o Tipo de Cobrança."), 4);
        Edit1->SetFocus();
        return;
    }
    // Empty rates are written back into the fields as 0, so an entry with only a type stores three
    // zero rates.
    for (TEdit *e : {Edit2, Edit3, Edit4})
        if (e->Text().trimmed().isEmpty())
            e->SetText(QStringLiteral("0"));
    const int tipo = StrToInt(Edit1->Text().trimmed());
    const kv::Decimal comissao = percentual(Edit2), desconto = percentual(Edit3), deducao = percentual(Edit4);
    TQuery &q = ModuloVendas().QueryCRTC;
    // The list holds one row per collection type; storing a listed type overwrites its rates.
    if (q.Locate(QStringLiteral("crtctccod"), tipo))
        q.Edit();
    else
        q.Append();
    // Company and category come from the session and the header on every store, matching the
    // query's parameters.
    q.FieldByName(QStringLiteral("crtcempparcod"))->SetAsInteger(CodigoEmpresa);
    q.FieldByName(QStringLiteral("crtccrcod"))->SetAsInteger(Codigo());
    q.FieldByName(QStringLiteral("crtctccod"))->SetAsInteger(tipo);
    q.FieldByName(QStringLiteral("crtcperccom"))->SetAsDecimal(comissao);
    q.FieldByName(QStringLiteral("crtcpercdesc"))->SetAsDecimal(desconto);
    q.FieldByName(QStringLiteral("crtcpercded"))->SetAsDecimal(deducao);
    q.Post();
    LimpaEntrada();
    Edit1->SetFocus();
}

bool TFormCRTC::tbGravarClick(TObject *)
{
    TQuery &q = ModuloVendas().QueryCRTC;
    // An empty list, including one whose rows were all deleted, cannot be saved.
    if (!q.Active() || q.IsEmpty()) {
        Mensagem(QStringLiteral("Informe ao menos uma Tipo de Cobrança para o R.C.A.: ") + EditDescricao->Text(), 4);
        return false;
    }
    try {
        // The transaction spans the apply only, and a failure is told.
        GravaDados(&ModuloVendas().DsCRTC);
    } catch (const std::exception &e) {
        MostrarExcecao(this, e);
        return false;
    }
    // Unlike the representative-category screen, the list is not read again after the apply.
    Estado(false);
    MostraEstado(&ModuloVendas().DsCRTC, this);
    return true;
}

void TFormCRTC::Desiste()
{
    TQuery &q = ModuloVendas().QueryCRTC;
    // Pending changes are dropped, and the query is reopened with the parameters Escolhe set.
    q.CancelUpdates();
    q.Close();
    q.Open();
    Estado(false);
    MostraEstado(&ModuloVendas().DsCRTC, this);
}
