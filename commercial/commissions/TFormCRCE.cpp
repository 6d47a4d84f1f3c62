/*
 * Maintains, for the representative category chosen in the header, its commission rows per product
 * category and company, held in the screen's own TDMComissao. Choosing a header code opens that
 * category's list. Enter in % Máximo checks the typed entry and stores it in the cached list.
 * Gravar writes the whole list through GravaDados and reads it again. Choosing a company looks up
 * the typed category in the list and offers to alter or delete that row. Desiste drops every
 * change held in the list and reloads it.
 */
#include "commercial/commissions/TFormCRCE.h"

#include "commercial/commissions/RegrasComissao.h"
#include "commercial/commissions/TDMComissao.h"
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
#include "core/ValidarCampo.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

#include <QApplication>

#include <optional>

TFormCRCE *FormCRCE = nullptr;

namespace {

// An empty field gives a null value, so the row stores no plan or group. A text that is no whole
// number is refused by the call, which is why this runs only inside the try of ArmazenaEntrada.
QVariant codigoOuNulo(TEdit *e, const char *rotulo)
{
    const std::optional<int> c = kv::InteiroDoControle(e, QString::fromUtf8(rotulo));
    return c ? QVariant(*c) : QVariant();
}

} // namespace

TFormCRCE::TFormCRCE(QWidget *parent)
    : kv::FormTabelaCategoria(
          parent, {QStringLiteral("FormCRCE"), QStringLiteral("Manutenção de Comissões"),
                   QStringLiteral("MANUTENÇÃO DE COMISSÕES [v21.08.18.01]"), "Categoria de R.C.A.", "EditCatCom",
                   "EditRCADes", QStringLiteral("select crdes from cr where crcod = :0"),
                   QStringLiteral("select crcod as Codigo,crdes as Descrição from cr where crdes like :0 order by crdes"),
                   88, false, false}),
      m_dm(std::make_unique<TDMComissao>())
{
    resize(900, 600);
    GroupBox1->setGeometry(8, 50, 880, 130);
    // Builds one code field with its search button and description, names them as the rest of the
    // screen expects and limits the code to 8 characters.
    const auto lookup = [this](const char *nome, const char *rotulo, int x, int y, const char *botao,
                               const char *descricao, const char *porCodigo, const char *busca) {
        kv::CodigoBusca c = kv::CodigoComLookup(GroupBox1, nome, rotulo, x, y,
                                                ProvedorSQL(QString::fromUtf8(porCodigo), QString::fromUtf8(busca)));
        c.botao->SetName(QString::fromLatin1(botao));
        c.descricao->SetName(QString::fromLatin1(descricao));
        c.codigo->SetMaxLength(8);
        return c;
    };
    Categoria = lookup("EditCECod", "Categoria", 8, 8, "bbCE", "EditCEDes", "select cedes from ce where cecod=:0",
                       "select cecod,cedes from ce where cedes like :0 order by cedes");
    Grupo = lookup("EditGCCod", "Grupo de Cliente", 340, 8, "bbGC", "EditGCDes",
                   "select cg_descricao from cliente_grupo where cg_codigo = :0",
                   "select cg_codigo as Codigo,cg_descricao as Descrição from cliente_grupo where cg_descricao like "
                   ":0 order by cg_descricao");
    kv::RotuloEm(GroupBox1, "Sigla", 672, 8);
    EditGCSigla = new TEdit(GroupBox1);
    EditGCSigla->SetName(QStringLiteral("EditGCSigla"));
    EditGCSigla->SetBounds(672, 24, 80, 22);
    // Upper case and at most 10 characters, the length the data module gives comissgrupoclisigla.
    EditGCSigla->SetCharCase(ecUpperCase);
    EditGCSigla->SetMaxLength(10);
    Plano = lookup("EditPlPgCod", "Plano", 8, 50, "bbPlPg", "EditPlPgDes", "select plpgdes from plpg where plpgcod=:0",
                   "select plpgcod as Codigo,plpgdes as Descrição from plpg where plpgdes like :0 order by plpgdes");
    Empresa = lookup("EditEmpCod", "Empresa", 340, 50, "bbEmp", "EditEmpDes",
                     "select pardes from par join emp on empparcod = parcod where parcod=:0",
                     "select parcod as Codigo,pardes as Descrição from par join emp on empparcod = parcod where "
                     "pardes like :0 order by pardes");
    // Each percentage field sits on the third row, 88 pixels from the previous one, and filters
    // keys through FiltraValor with its current text.
    const auto percentual = [this](const char *nome, const char *rotulo, int x) {
        kv::RotuloEm(GroupBox1, rotulo, x, 92);
        auto *e = new TEdit(GroupBox1);
        e->SetName(QString::fromLatin1(nome));
        e->SetBounds(x, 108, 80, 22);
        e->OnKeyPress = [e](TObject *, QChar &k) { FiltraValor(k, e->Text(), true, false); };
        return e;
    };
    EditPercCom = percentual("EditPercCom", "% Comissão", 8);
    EditPercDesc = percentual("EditPercDesc", "% Desconto", 96);
    EditPercInter = percentual("EditPercInter", "% Intervalo", 184);
    EditPercDed = percentual("EditPercDed", "% Dedução", 272);
    EditPercMin = percentual("EditPercMin", "% Mínimo", 360);
    EditPercMax = percentual("EditPercMax", "% Máximo", 448);
    // This replaces the handler set by percentual, so the filter is repeated here. Enter is
    // swallowed by clearing k and stores the entry instead of reaching the field.
    EditPercMax->OnKeyPress = [this](TObject *, QChar &k) {
        FiltraValor(k, EditPercMax->Text(), true, false);
        if (k == QChar(13)) {
            k = QChar();
            ArmazenaEntrada();
        }
    };
    // Leaving the company with another code, or choosing one in its search,
    // looks for the typed category in the list.
    Empresa.botao->OnClick = [this](TObject *s) {
        if (Empresa.lookup->ExecutarLookup(s))
            EmpresaEscolhida();
    };

    // The grid shows the cached list, including rows stored or deleted but not yet saved, with the
    // four calculated names beside their codes.
    DBGrid1 = kv::GradeEm(Corpo, "DBGrid1", &m_dm->DsComissao, 8, 186, 880, 330,
                          {{"comisscecod", "Categoria"},
                           {"cedes", "Descrição"},
                           {"comissperccom", "% Comissão"},
                           {"comisspercdesc", "% Desc."},
                           {"comisspercinter", "% Intervalo"},
                           {"comisspercded", "% Dedução"},
                           {"comisspercmin", "% Mínimo"},
                           {"comisspercmax", "% Máximo"},
                           {"comissplpgcod", "Plano"},
                           {"plpgdes", "Descrição"},
                           {"comissgrupoclicod", "Grupo de Cliente"},
                           {"gcdes", "Descrição"},
                           {"comissgrupoclisigla", "Sigla"},
                           {"comissempparcod", "Empresa"},
                           {"empdes", "Descrição"}});
    DBGrid1->OnDblClick = [this](TObject *s) { DBGrid1DblClick(s); };
    UltimoCampo = EditPercMax;
    OnClose = [this](TObject *s, TCloseAction &a) {
        m_dm->QComissao.Close();
        TFormBase::FormClose(s, a);
    };
    // Starts in consultation; Estado(false) is the same call that ends a save or a Desiste.
    Estado(false);
}

TFormCRCE::~TFormCRCE()
{
    // The global pointer is cleared only if it still names this screen, so destroying another
    // instance does not blank it.
    if (FormCRCE == this)
        FormCRCE = nullptr;
}

QList<TEdit *> TFormCRCE::percentuais() const
{
    // The order is relied on. It matches the campos arrays of EmpresaEscolhida and ArmazenaEntrada
    // and the rotulos labels, and indices 0, 4 and 5 are commission, minimum and maximum.
    return {EditPercCom, EditPercDesc, EditPercInter, EditPercDed, EditPercMin, EditPercMax};
}

QList<QWidget *> TFormCRCE::CamposEntrada() const
{
    QList<QWidget *> campos{Categoria.codigo, Grupo.codigo, EditGCSigla, Plano.codigo, Empresa.codigo};
    for (TEdit *e : percentuais())
        campos << e;
    return campos;
}

QList<QWidget *> TFormCRCE::Descricoes() const
{
    return {Categoria.descricao, Grupo.descricao, Plano.descricao, Empresa.descricao};
}

QList<QWidget *> TFormCRCE::Botoes() const
{
    return {Categoria.botao, Grupo.botao, Plano.botao, Empresa.botao};
}

QWidget *TFormCRCE::PrimeiroCampo() const
{
    return Categoria.codigo;
}

void TFormCRCE::Escolhe(int codigo)
{
    MostraCabecalho(codigo);
    m_dm->Abre(codigo);
    // Alterar is offered only for a positive category code; 0 still opens the list but leaves
    // Alterar disabled.
    tbAlterar->SetEnabled(codigo > 0);
    MostraEstado(&m_dm->DsComissao, this);
}

void TFormCRCE::EmpresaEscolhida()
{
    const QString categoria = Categoria.codigo->Text().trimmed();
    // Runs only while altering and with a category typed; StrToInt below receives that trimmed
    // text.
    if (!Alterando() || categoria.isEmpty())
        return;
    TQuery &q = m_dm->QComissao;
    // The first row of the category, whatever its company, plan or group.
    if (!q.Locate(QStringLiteral("comisscecod"), StrToInt(categoria)))
        return;
    // Any answer other than mrAlterar or mrExcluir falls through to clear the entry.
    const QString resposta = RegistroExistente();
    if (resposta == QLatin1String("mrAlterar")) {
        // The entry is filled from the located row, codes and names alike, so storing it again
        // finds the same category and company and overwrites that row.
        const auto texto = [&q](const char *campo) { return q.FieldByName(QString::fromLatin1(campo))->AsString(); };
        Plano.codigo->SetText(texto("comissplpgcod"));
        Plano.descricao->SetText(texto("plpgdes"));
        Empresa.codigo->SetText(texto("comissempparcod"));
        Empresa.descricao->SetText(texto("empdes"));
        Grupo.codigo->SetText(texto("comissgrupoclicod"));
        Grupo.descricao->SetText(texto("gcdes"));
        EditGCSigla->SetText(texto("comissgrupoclisigla"));
        const char *campos[] = {"comissperccom", "comisspercdesc", "comisspercinter",
                                "comisspercded", "comisspercmin",  "comisspercmax"};
        const QList<TEdit *> edits = percentuais();
        for (int i = 0; i < edits.size(); ++i)
            edits[i]->SetText(q.FieldByName(QString::fromLatin1(campos[i]))->AsDecimal().format(u"0.##"));
        EditPercCom->SetFocus();
        return;
    }
    if (resposta == QLatin1String("mrExcluir")) {
        // Deletion is refused while a product in est uses the row's product category with the
        // session company CodigoEmpresa. Otherwise the row leaves the list, and the database sees
        // the deletion only on Gravar.
        if (ExisteRegistro(QStringLiteral("select estprocod from est where estcecod= :0 and estempparcod = :1 limit 1"),
                           QVariantList{q.FieldByName(QStringLiteral("comisscecod"))->Value(), CodigoEmpresa})) {
            Mensagem(QStringLiteral("Esta comissão não pode ser excluída enquanto existir produto que a utilize."), 4);
        } else {
            q.Delete();
        }
    }
    LimpaEntrada();
}

void TFormCRCE::ArmazenaEntrada()
{
    if (!Alterando())
        return;
    const auto recusa = [](TEdit *e, const QString &texto) {
        Mensagem(texto, 4);
        e->SetFocus();
    };
    // Category and company are required; plan and group are not. Each refusal shows the message
    // and returns focus to the field.
    if (Categoria.codigo->Text().trimmed().isEmpty())
        return recusa(Categoria.codigo, QStringLiteral("Informe a Categoria."));
    if (Empresa.codigo->Text().trimmed().isEmpty())
        return recusa(Empresa.codigo, QStringLiteral("Informe a Empresa."));
    // Everything typed is read before the row is touched: a text that is no
    // number is refused naming its field (an empty percentage is 0).
    static const char *const rotulos[] = {"% Comissão", "% Desconto", "% Intervalo", "% Dedução", "% Mínimo",
                                          "% Máximo"};
    const QList<TEdit *> edits = percentuais();
    QList<kv::Decimal> percentuais;
    int categoria = 0, empresa = 0;
    QVariant plano, grupo;
    try {
        for (int i = 0; i < edits.size(); ++i)
            percentuais << kv::NumeroDoControle(edits[i], QString::fromUtf8(rotulos[i])).value_or(kv::Decimal());
        // The emptiness checks above leave text in both fields, so a value is expected from each;
        // a non-numeric text throws and is handled by the catch.
        categoria = *kv::InteiroDoControle(Categoria.codigo, QStringLiteral("Categoria"));
        empresa = *kv::InteiroDoControle(Empresa.codigo, QStringLiteral("Empresa"));
        plano = codigoOuNulo(Plano.codigo, "Plano");
        grupo = codigoOuNulo(Grupo.codigo, "Grupo de Cliente");
    } catch (const TExcecaoEdit &e) {
        TratarExcecaoEdit(e);
        return;
    }
    // Commission, minimum and maximum (indices 0, 4 and 5) are checked together. A non-empty text
    // is the refusal, shown with focus on % Comissão.
    const QString faixa = kv::RecusaFaixaComissao(percentuais[0], percentuais[4], percentuais[5]);
    if (!faixa.isEmpty())
        return recusa(EditPercCom, faixa);

    TQuery &q = m_dm->QComissao;
    // The list holds one row per category and company. An entry whose pair is already listed edits
    // that row, so a different plan or group replaces the stored one instead of adding a row. For
    // example, category 3 with company 1 stored first with plan 10 and then with plan 20 leaves
    // one row, with plan 20.
    if (q.Locate(QStringLiteral("comisscecod;comissempparcod"), QVariantList{categoria, empresa}))
        q.Edit();
    else
        q.Append();
    const auto poe = [&q](const char *campo, const QVariant &valor) {
        q.FieldByName(QString::fromLatin1(campo))->SetValue(valor);
    };
    // The creation user and time are set on every store, edit or insert alike. comisssta 'A' is
    // the value the list's query selects, so the row is listed again after the reload.
    poe("comisscadusuparcod", CodigoUsuario);
    poe("comisscadhorario", DataHoraServidor());
    poe("comisssta", QStringLiteral("A"));
    poe("comisstipo", QStringLiteral("RCA"));
    poe("comissempparcod", empresa);
    poe("comissplpgcod", plano);
    poe("comissgrupoclicod", grupo);
    poe("comissgrupoclisigla", EditGCSigla->Text().trimmed());
    // Ties the row to the header category, the same code the list is reopened with after a save.
    poe("comisscatcomcod", Codigo());
    poe("comisscecod", categoria);
    const char *campos[] = {"comissperccom", "comisspercdesc", "comisspercinter",
                            "comisspercded", "comisspercmin",  "comisspercmax"};
    for (int i = 0; i < percentuais.size(); ++i)
        q.FieldByName(QString::fromLatin1(campos[i]))->SetAsDecimal(percentuais[i]);
    // Post keeps the row in the cached list only; nothing reaches the database until Gravar.
    q.Post();
    LimpaEntrada();
    Categoria.codigo->SetFocus();
}

bool TFormCRCE::tbGravarClick(TObject *)
{
    TQuery &q = m_dm->QComissao;
    // A closed or empty list cannot be saved, so deleting every row of a category leaves nothing
    // that Gravar will write.
    if (!q.Active() || q.IsEmpty()) {
        Mensagem(QStringLiteral("Informe ao menos uma Categoria de Comissão para o R.C.A.: ") + EditDescricao->Text(), 4);
        return false;
    }
    try {
        GravaDados(&m_dm->DsComissao);
    } catch (const std::exception &e) {
        // Rolled back: the rows stay in the list to be corrected and saved.
        MostrarExcecao(this, e);
        return false;
    }
    // Read again, so that a row just inserted carries its key and can be
    // altered once more.
    m_dm->Abre(Codigo());
    // The screen returns to consultation only after a successful save; a failure keeps it
    // altering.
    Estado(false);
    MostraEstado(&m_dm->DsComissao, this);
    return true;
}

void TFormCRCE::Desiste()
{
    // Every row stored or deleted since the last save is dropped, then the list is read again from
    // the database.
    m_dm->QComissao.CancelUpdates();
    m_dm->Abre(Codigo());
    Estado(false);
}

void TFormCRCE::DBGrid1DblClick(TObject *)
{
    TQuery &q = m_dm->QComissao;
    if (!Alterando() || !q.Active() || q.IsEmpty())
        return;
    // Copies the current row's five codes into the entry fields, pairing each field with the field
    // name in the same position. The percentages are not copied.
    PreencheDaBusca(&m_dm->DsComissao, {Categoria.codigo, Grupo.codigo, EditGCSigla, Plano.codigo, Empresa.codigo},
                    true,
                    {QStringLiteral("comisscecod"), QStringLiteral("comissgrupoclicod"),
                     QStringLiteral("comissgrupoclisigla"), QStringLiteral("comissplpgcod"),
                     QStringLiteral("comissempparcod")});
}
