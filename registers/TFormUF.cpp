/*
 * State register on the CRUD base: CriarModulo supplies the TDMUF module. The constructor lays out
 * filtered editors, country and region lookups and a message memo bound to no field, and gives the
 * base its search and listing texts. Each record change reads the message and both lookup names by
 * sigla, and each state change unlocks the memo and list buttons outside consultation.
 * tbGravarClick saves the row through the base controller and writes the message only when it
 * changed, both in one transaction.
 */
#include "registers/TFormUF.h"

#include "core/Mensagem.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/TCriadorSQL.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "registers/TDMUF.h"

TFormUF *FormUF = nullptr;

TFormUF::TFormUF(QWidget *parent) : kv::FormCadastroCRUD(parent)
{
    SetName(QStringLiteral("FormUF"));
    SetCaption(QStringLiteral("Manutenção de Estados"));
    resize(600, 400);
    DBEditSigla = EditRotulado(QStringLiteral("ufsigla"), 10, 10, 40, QStringLiteral("Sigla"));
    DBEditSigla->SetName(QStringLiteral("DBEditSigla"));
    DBEditSigla->SetMaxLength(2);
    (new TCompCtrl(DBEditSigla))->AceitarLetras();
    DBEditCodIBGE = EditRotulado(QStringLiteral("ufcodibge"), 60, 10, 50, QStringLiteral("Cod IBGE"));
    DBEditCodIBGE->SetName(QStringLiteral("DBEditCodIBGE"));
    DBEditCodIBGE->SetMaxLength(2);
    (new TCompCtrl(DBEditCodIBGE))->AceitarDigitos();
    DBEditDes = EditRotulado(QStringLiteral("ufdes"), 120, 10, 300, QStringLiteral("Descrição"));
    DBEditDes->SetName(QStringLiteral("DBEditDes"));
    (new TCompCtrl(DBEditDes))->AceitarLetras();
    DBEditIE = EditRotulado(QStringLiteral("ufie"), 10, 56, 200, QStringLiteral("Inscrição Estadual"));
    DBEditIE->SetName(QStringLiteral("DBEditIE"));
    (new TCompCtrl(DBEditIE))->AceitarMaiusculasSemAcento();
    DBEditConv = EditRotulado(QStringLiteral("ufconv"), 220, 56, 200, QStringLiteral("Convênio"));
    DBEditConv->SetName(QStringLiteral("DBEditConv"));
    (new TCompCtrl(DBEditConv))->AceitarMaiusculasSemAcento();

    DBEditPais = EditRotulado(QStringLiteral("ufpaiscod"), 10, 102, 60, QStringLiteral("Pais"));
    DBEditPais->SetName(QStringLiteral("DBEditPais"));
    DBEditPais->SetMaxLength(4);
    bbPais = BotaoLista("bbPais", "Listagem de Países", 74, 120);
    EditPaisDes = EditDescricao("EditPaisDes", 102, 120, 250);
    // Both the name lookup (tipo 1) and the list (tipo 2) leave out the country whose paiscodibge
    // is 55, so it can't be chosen here; any other tipo leaves sql untouched.
    new TCriadorLookup(DBEditPais, {EditPaisDes}, bbPais, TProvedorSQL([](QObject *, quint8 tipo, QString &sql) {
                           if (tipo == 1)
                               sql = QStringLiteral("select paisdes from pais where (paiscod = :0) and "
                                                    "(paiscodibge <> 55)");
                           else if (tipo == 2)
                               sql = QStringLiteral("select paiscod,paisdes from pais where (paisdes like :0) and "
                                                    "(paiscodibge <> 55) order by paisdes");
                       }));
    DBEditTUFReg = EditRotulado(QStringLiteral("uftufregcod"), 10, 148, 60, QStringLiteral("Região"));
    DBEditTUFReg->SetName(QStringLiteral("DBEditTUFReg"));
    DBEditTUFReg->SetMaxLength(4);
    bbTUFReg = BotaoLista("bbTUFReg", "Listagem de Regiões", 74, 166);
    EditTUFRegDes = EditDescricao("EditTUFRegDes", 102, 166, 250);
    new TCriadorLookup(DBEditTUFReg, {EditTUFRegDes}, bbTUFReg,
                       TCriadorSQL(QStringLiteral("tufreg"), QStringLiteral("tufregcod"),
                                   QStringLiteral("tufregdes as Descricao"))
                           .Provedor());
    auto *rotulo = new TLabel(Painel, QStringLiteral("Mensagem"));
    rotulo->SetBounds(10, 194, 200, 16);
    // The memo is bound to no field: it is filled on each record change and written by
    // tbGravarClick.
    Mufmen = new TMemo(Painel);
    Mufmen->SetName(QStringLiteral("Mufmen"));
    Mufmen->SetBounds(10, 212, 560, 100);
    // Read-only until the state handler unlocks it for editing.
    Mufmen->SetReadOnly(true);

    FocoBusca = DBEditCodIBGE;
    // Search and listing both return sigla and name ordered by name; the search matches :0 against
    // ufdes with like.
    Textos = {QStringLiteral("ufdes"), QStringLiteral("o Estado"),
              QStringLiteral("select ufsigla,ufdes from uf where ufdes like :0 order by ufdes"),
              QStringLiteral("Estados"), QStringLiteral("select ufsigla,ufdes from uf order by ufdes")};
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    EstadoCRUD1.aoMudarDeRegistro = [this](TDataSet *d) { EstadoCRUD1aoMudarDeRegistro(d); };
    EstadoCRUD1.aoMudarDeEstado = [this](TEstadoTela e) { EstadoCRUD1aoMudarDeEstado(e); };
}

TFormUF::~TFormUF() = default;

kv::ModuloCadastroSimples *TFormUF::CriarModulo()
{
    // Also kept in DMUF, because tbGravarClick reads the saved sigla through its QUF dataset.
    DMUF = new TDMUF(this);
    return DMUF;
}

void TFormUF::tbGravarClick(TObject *)
{
    // The save redraws the record, which reloads the message from the
    // server: take the typed text and the one last read before it.
    const QString texto = Mufmen->Text();
    // Example: read 'A', typed 'B'. Gravar's redraw sets the memo and m_mensagemLida back to 'A',
    // but texto and lida still hold 'B' and 'A', so the update runs.
    const QString lida = m_mensagemLida;
    // The state and its message are one save: a failure of either gives
    // both back as typed.
    kv::TelaDigitada digitada(this, {&DMUF->QUF});
    try {
        TControleTransacao::IniciarTransacao(this);
        Controle()->Gravar();
        // An unchanged message writes nothing. The sigla is read after Gravar, so a new state's
        // code is the one posted.
        if (texto != lida)
            ExecutaSQL(QStringLiteral("update uf set ufmen = :0 where ufsigla = :1"),
                       QVariantList{texto, DMUF->QUF.FieldByName(QStringLiteral("ufsigla"))->AsString()});
        TControleTransacao::ConfirmarTransacao(this);
        digitada.Gravada();
        // Both are set after the commit, so the memo and the comparison base show the saved text
        // rather than what the redraw loaded.
        m_mensagemLida = texto;
        Mufmen->SetText(texto);
    } catch (const EAbort &) {
        TControleTransacao::DesfazerTransacao(this);
        throw;
    } catch (const Exception &e) {
        TControleTransacao::DesfazerTransacao(this);
        digitada.Restaura();
        Mensagem(e.Message(), 4);
    }
}

void TFormUF::EstadoCRUD1aoMudarDeRegistro(TDataSet *Sender)
{
    const QString sigla = Sender->FieldByName(QStringLiteral("ufsigla"))->AsString();
    // An empty sigla skips the query and clears the message.
    m_mensagemLida = sigla.isEmpty()
                         ? QString()
                         : RetornaValor(QStringLiteral("Select ufmen from uf where ufsigla = :0"), sigla).toString();
    Mufmen->SetText(m_mensagemLida);
    // Inner joins: a state without its country or region shows both empty.
    PreencherPorSQL(QStringLiteral("Select paisdes,tufregdes From uf      join pais on paiscod = ufpaiscod      "
                                   "join tufreg on tufregcod = uftufregcod where ufsigla = :0"),
                    sigla, {EditPaisDes, EditTUFRegDes});
}

void TFormUF::EstadoCRUD1aoMudarDeEstado(TEstadoTela Estado)
{
    // Every state except consultation counts as editing.
    const bool editando = Estado != tetConsulta;
    Mufmen->SetReadOnly(!editando);
    bbPais->SetEnabled(editando);
    bbTUFReg->SetEnabled(editando);
}
