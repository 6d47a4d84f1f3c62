/*
 * Company maintenance form. A company is a partner row in par plus an emp row whose empparcod
 * equals parcod. Two cached queries, QueryPar and QueryEmp, back tabs that are built from the
 * kEdits and kGrupos tables, and lookup edits fill read-only description boxes. Scrolling QueryEmp
 * reopens QueryPar for the same code and fills every description in one select. Saving posts both
 * rows through GravaParceiroComPapel and then sets the saved partner code on a new company row.
 * The form announces itself as the company register on create and withdraws on close and on
 * destruction.
 */
#include "registers/TFormEmp.h"

#include "core/DialogosBusca.h"
#include "core/Documentos.h"
#include "core/EstadoBotoes.h"
#include "core/ExclusaoReferida.h"
#include "core/Mensagem.h"
#include "core/Privilegios.h"
#include "core/RegistroParceiro.h"
#include "core/RotinasCompartilhadas.h"
#include "core/RotinasDesktop.h"
#include "core/RotinasForm.h"
#include "core/RotinasGravacao.h"
#include "core/RotinasTexto.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "core/TCompCtrl.h"
#include "core/TControleTransacao.h"
#include "core/TCriadorLookup.h"
#include "core/ValidacaoCodigo.h"
#include "core/TelaDigitada.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"
#include "platform/ui/TDBRadioGroup.h"
#include "registers/RotinasCadastros.h"
#include "registers/RotinasParceiro.h"
#include "registers/TDMPar.h"

TFormEmp *FormEmp = nullptr;

namespace tformemp {

using Obrigatorio = kv::CampoObrigatorio;

// These partner columns are flagged as required each time QueryPar opens.
constexpr Obrigatorio kObrigatoriosPar[] = {
    {"pardes", "Razão / Nome"},    {"parcnpjcpf", "C.N.P.J./C.P.F."}, {"parierg", "I.E./R.G."},
    {"parfan", "Nome Fantasia"},   {"parmuncod", "Município"},        {"parpaiscod", "País"},
};

// These company columns are flagged as required each time QueryEmp opens.
constexpr Obrigatorio kObrigatoriosEmp[] = {
    {"empsta", "Status"},
    {"empregtribcod", "Regime Tributário"},
};

// The partner columns the form shows, with their labels.
struct Edit {
    // aba indexes the abas array in the constructor, in the order Empresa, Contador, Dados
    // Fiscais, Precificação.
    int aba; // 0 company, 1 accountant, 2 fiscal data, 3 pricing
    // When empresa is true the edit binds to DsEmp; otherwise it binds to DsPar.
    bool empresa;
    const char *nome, *coluna, *rotulo;
    // A tamanho of 0 leaves the maximum length unset, as the pricing edits do.
    int x, y, largura, tamanho;
};

// Several edits are fetched later by name through FindComponent, so these names must stay unique
// and match. The empmatrizempparcod edit is placed in GroupBoxMatriz whatever its aba says.
constexpr Edit kEdits[] = {
    {0, false, "DBEditParCNPJCPF", "parcnpjcpf", "C.N.P.J.", 8, 4, 150, 18},
    {0, false, "DBEditParIERG", "parierg", "Inscrição Estadual", 164, 4, 140, 20},
    {0, false, "DBEditParIEST", "pariest", "Inscrição Estadual ST", 310, 4, 140, 20},
    {0, false, "DBEditParDes", "pardes", "Razão / Nome", 8, 44, 380, 80},
    {0, false, "DBEditParFan", "parfan", "Fantasia", 394, 44, 300, 80},
    {0, false, "DBEditParRua", "parrua", "Endereço", 8, 84, 380, 60},
    {0, false, "DBEditParBai", "parbai", "Bairro", 394, 84, 200, 60},
    {0, false, "DBEditParCep", "parcep", "CEP", 600, 84, 94, 10},
    {0, false, "DBEditParMunCod", "parmuncod", "Município", 8, 124, 70, 9},
    {0, false, "DBEditParPaisCod", "parpaiscod", "País", 394, 124, 50, 9},
    {0, false, "DBEditParDDDFone", "pardddfone", "DDD", 8, 164, 36, 10},
    {0, false, "DBEditParFone", "parfone", "Fone", 48, 164, 110, 15},
    {0, false, "DBEditParDDDFax", "pardddfax", "DDD", 164, 164, 36, 10},
    {0, false, "DBEditParFax", "parfax", "Fax", 204, 164, 110, 15},
    {0, false, "DBEditParCel", "parcel", "Celular", 320, 164, 110, 15},
    {0, false, "DBEditParEmail", "paremail", "E-mail", 8, 204, 300, 50},
    {0, false, "DBEditParWWW", "parwww", "Página", 314, 204, 300, 50},
    {0, true, "DBEditMatriz", "empmatrizempparcod", "Código", 8, 18, 80, 9},
    {1, true, "DBEditContDes", "empcontdes", "Contabilidade", 8, 4, 300, 40},
    {1, true, "DBEditContCRC", "empcontcrc", "C.R.C.", 314, 4, 140, 20},
    {1, true, "DBEditContTel", "empconttel", "Fone do Contador", 460, 4, 120, 15},
    {1, true, "DBEditContNome", "emp_cont_nome", "Nome do Contator", 8, 44, 300, 60},
    {1, true, "DBEditContCNPJ", "emp_cont_cnpj", "CNPJ da Contabilidade", 314, 44, 140, 18},
    {1, true, "DBEditContCPF", "emp_cont_cpf", "CPF do Contador", 460, 44, 120, 14},
    {1, true, "DBEditContCRC2", "emp_cont_crc", "CRC do Contador", 8, 84, 140, 20},
    {1, true, "DBEditContCep", "emp_cont_cep", "CEP", 154, 84, 90, 10},
    {1, true, "DBEditContRua", "emp_cont_rua", "Endereço", 250, 84, 330, 60},
    {1, true, "DBEditContBairro", "emp_cont_bairro", "Bairro", 8, 124, 200, 40},
    {1, true, "DBEditContMunCod", "emp_cont_muncod", "Cidade", 214, 124, 70, 9},
    {1, true, "DBEditContFone", "emp_cont_fone", "Fone", 8, 164, 120, 15},
    {1, true, "DBEditContFax", "emp_cont_fax", "Fax", 134, 164, 120, 15},
    {1, true, "DBEditContEmail", "emp_cont_email", "E-mail", 260, 164, 260, 50},
    {1, true, "DBEditContIE", "emp_cont_ie", "Inscrição Estadual", 8, 204, 140, 20},
    {2, true, "DBEditRegTrib", "empregtribcod", "Regime de Tributação", 8, 4, 60, 9},
    {2, true, "DBEditBenef", "empbenefcod", "Benefício fiscal", 8, 44, 60, 9},
    {3, true, "DBEditPercDespFixa", "emppercdespfixa", "%Despesa Fixa", 8, 4, 90, 0},
    {3, true, "DBEditPercIRPJ", "emppercirpj", "% IRPJ", 104, 4, 90, 0},
    {3, true, "DBEditPercCSLL", "empperccsll", "% CLSS", 200, 4, 90, 0},
    {3, true, "DBEditCustoFixo", "empvlcustofixomensal", "Custo Fixo Mensal", 296, 4, 120, 0},
    {3, true, "DBEditVlNimb", "empvlnimb", "Vl.Pago", 16, 74, 110, 0},
    {3, true, "DBEditFatTrimestral", "empvlfattrimestral", "Fat.Trimestral", 132, 74, 110, 0},
    {3, true, "DBEditNimbMax", "empvlnimbmax", "Vl.Maximo", 248, 74, 110, 0},
    {3, true, "DBEditEstProxTrim", "empvlestproxtrimestre", "Estimativa Prox.Trimestre", 364, 74, 150, 0},
};

// A radio group whose items store their leading number or letter.
struct Grupo {
    // Any aba other than 2 or 4 is placed on the SPED Pis/Cofins tab.
    int aba; // 2 fiscal data, 4 SPED Fiscal, 5 SPED Pis/Cofins
    const char *nome, *coluna, *titulo;
    std::initializer_list<const char *> itens;
    std::initializer_list<const char *> valores;
    int x, y, largura, altura;
};

// itens and valores pair by position. The value of the chosen item is stored in coluna on the emp
// row, for example "Perfil B" stores B in emp_sped_perfil.
const Grupo kGrupos[] = {
    {2, "DBRGDestacaIPIST", "empdestacaripistdevolforn", "Destaca IPI e ST", {"Sim", "Não"}, {"S", "N"}, 8, 84,
     200, 44},
    {2, "DBRGBeneficio", "emp_tipobeneffiscal", "Benefício Fiscal", {"Nenhum", "REA - DF", "TARE - TO"},
     {"0", "1", "2"}, 214, 84, 320, 44},
    {2, "DBRGAproveitaPisCofins", "empaprovcredpiscofins", "Aproveita Créd Pis/Cofins", {"Sim", "Não"}, {"S", "N"},
     540, 84, 200, 44},
    {4, "DBRGSpedRamo", "emp_sped_ramo", "Indicador de Tipo de Atividade",
     {"Industrial ou Equipamento Industrial", "Outros"}, {"0", "1"}, 8, 8, 420, 60},
    {4, "DBRGSpedPerfil", "emp_sped_perfil", "Perfil de Apres. Definido Pelo Fisco",
     {"Perfil A", "Perfil B", "Perfil C"}, {"A", "B", "C"}, 8, 74, 420, 60},
    {5, "DBRGIndApurContrCred", "emp_ind_apur_contr_cred",
     "Indicador da apuração das contribuições e créditos (Registro C010)",
     {"1 - Apuração com base nos registros de consolidação das operações por NF-e ",
      "2 - Apuração com base no registro individualizado de NF-e "},
     {"1", "2"}, 8, 4, 700, 60},
    {5, "DBRGCodIncTrib", "emp_cod_inc_trib", "Código Incidência Tributária (Registro 0110)",
     {"1 - Escrituração de operações com incidência exclusivamente no regime não-cumulativo ",
      "2 - Escrituração de operações com incidência exclusivamente no regime cumulativo ",
      "3 - Escrituração de operações com incidência nos regimes não-cumulativo e cumulativo "},
     {"1", "2", "3"}, 8, 68, 700, 80},
    {5, "DBRGCodTipoCont", "emp_cod_tipo_cont", "Tipo de Contribuição Apurada",
     {"1 - Apuração da Contribuição Exclusivamente a Alíquota Básica ",
      "2 - Apuração da Contribuição a Alíquotas Específicas "},
     {"1", "2"}, 8, 152, 700, 60},
    {5, "DBRGIndAproCred", "emp_ind_apro_cred", "Método de apropriação de créditos ",
     {"1 - Método de Apropriação Direta; ", "2 - Método de Rateio Proporcional (Receita Bruta) "}, {"1", "2"}, 8,
     216, 700, 60},
    {5, "DBRGTipoAtivid", "empspedtipoativid", "Tipo de Atividade Preponderante",
     {"0 - Industrial ou equiparado a industrial;", "1 - Prestador de serviços;", "2 - Atividade de comércio;",
      "3 - Pessoas jurídicas", "4 - Atividade imobiliária;", "9 - Outros."},
     {"0", "1", "2", "3", "4", "9"}, 8, 280, 700, 80},
};

// Converts each UTF-8 literal so that accented captions survive.
QStringList lista(std::initializer_list<const char *> textos)
{
    QStringList l;
    for (const char *t : textos)
        l << QString::fromUtf8(t);
    return l;
}

// The eight selected columns are positional. They must stay in the same order as the eight boxes
// passed to PreencheControles in QueryEmpAfterScroll, and a change to one needs the same change to
// the other.
const char *const kDescricoes =
    "Select (select mundes from mun where muncod = parmuncod),            (select munufsigla from mun where muncod = "
    "parmuncod),        (select paisdes from pais where paiscod = parpaiscod),         (select mundes from mun where "
    "muncod = emp_cont_muncod),            (select munufsigla from mun where muncod = emp_cont_muncod),        "
    "(select regtribdes from regtrib where regtribcod = empregtribcod),        (select pardes from par where parcod = "
    "empmatrizempparcod),        (select benefdes from benef where benefcod = empbenefcod) from par      join emp on "
    "empparcod = parcod where parcod = :0";

} // namespace tformemp

TFormEmp::TFormEmp(QWidget *parent) : TFormBase(parent)
{
    using namespace tformemp;
    SetName(QStringLiteral("FormEmp"));
    SetCaption(QStringLiteral("Manutenção de Empresas"));
    SetKeyPreview(true);
    resize(780, 680);

    PanelTitulo = kv::PainelTituloEm(this, QStringLiteral("EMPRESA"));
    ToolBar1 = kv::BarraPadrao(this,
                               {{&tbNovo, "tbNovo"}, {&tbAlterar, "tbAlterar"}, {&tbGravar, "tbGravar"},
                                {&tbExcluir, "tbExcluir"}, {nullptr, ""}, {&tbBuscar, "tbBuscar"},
                                {&tbListagem, "tbListagem"}, {nullptr, ""}, {&tbAjuda, "tbAjuda"}, {nullptr, ""},
                                {&tbSair, "tbSair"}},
                               53, 36);
    PanelCodigo = new TPanel(this);
    PanelCodigo->SetName(QStringLiteral("PanelCodigo"));
    PanelCodigo->SetAlign(alTop);
    PanelCodigo->SetHeight(24);

    PageControl1 = new TPageControl(this);
    PageControl1->SetName(QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    TabEmpresa = new TTabSheet(PageControl1, QStringLiteral("Empresa"));
    TabContador = new TTabSheet(PageControl1, QStringLiteral("Contador"));
    TabDadosFiscais = new TTabSheet(PageControl1, QStringLiteral("Dados Fiscais"));
    TabPrecificacao = new TTabSheet(PageControl1, QStringLiteral("Precificação"));
    PageControlSped = new TPageControl(TabDadosFiscais);
    PageControlSped->SetName(QStringLiteral("PageControlSped"));
    PageControlSped->setGeometry(4, 136, 740, 400);
    TabSpedFiscal = new TTabSheet(PageControlSped, QStringLiteral("SPED Fiscal"));
    TabSpedPisCofins = new TTabSheet(PageControlSped, QStringLiteral("SPED Pis/Cofins"));

    // The status stores M or F in empsta. F shows the head-office group through mostraMatriz.
    DBRGStatus = new TDBRadioGroup(TabEmpresa, QStringLiteral("Status"));
    DBRGStatus->SetName(QStringLiteral("DBRGStatus"));
    DBRGStatus->SetItems({QStringLiteral("Matriz"), QStringLiteral("Filial")});
    DBRGStatus->SetValues({QStringLiteral("M"), QStringLiteral("F")});
    DBRGStatus->SetColumns(2);
    DBRGStatus->setGeometry(8, 244, 200, 44);
    DBRGStatus->SetDataSource(&DsEmp);
    DBRGStatus->SetDataField(QStringLiteral("empsta"));
    GroupBoxMatriz = new TGroupBox(TabEmpresa);
    GroupBoxMatriz->SetName(QStringLiteral("GroupBoxMatriz"));
    GroupBoxMatriz->setTitle(QStringLiteral("Matriz"));
    GroupBoxMatriz->setGeometry(214, 244, 480, 64);

    QWidget *abas[] = {TabEmpresa, TabContador, TabDadosFiscais, TabPrecificacao};
    for (const Edit &e : kEdits) {
        // The head-office code edit sits inside GroupBoxMatriz so that it hides together with the
        // group.
        QWidget *pai = e.coluna == QLatin1String("empmatrizempparcod") ? GroupBoxMatriz : abas[e.aba];
        TDBEdit *edit = kv::EditComRotulo(pai, e.empresa ? &DsEmp : &DsPar, e.nome, e.coluna,
                                          QString::fromUtf8(e.rotulo), e.x, e.y, e.largura);
        // A tamanho of zero skips SetMaxLength.
        if (e.tamanho)
            edit->SetMaxLength(e.tamanho);
    }
    for (const Grupo &g : kGrupos) {
        QWidget *pai = g.aba == 2 ? static_cast<QWidget *>(TabDadosFiscais)
                       : g.aba == 4 ? static_cast<QWidget *>(TabSpedFiscal)
                                    : static_cast<QWidget *>(TabSpedPisCofins);
        auto *grupo = new TDBRadioGroup(pai, QString::fromUtf8(g.titulo));
        grupo->SetName(QString::fromLatin1(g.nome));
        grupo->SetItems(lista(g.itens));
        grupo->SetValues(lista(g.valores));
        // As many lines of items as the height holds, the rest side by side.
        const int linhas = std::max(1, (g.altura - 18) / 15);
        // With height 44 the group holds (44-18)/15 = 1 line, so three items give 3 columns. With
        // height 80 it holds 4 lines, so six items give (6+3)/4 = 2 columns.
        grupo->SetColumns((int(g.itens.size()) + linhas - 1) / linhas);
        grupo->setGeometry(g.x, g.y, g.largura, g.altura);
        grupo->SetDataSource(&DsEmp);
        grupo->SetDataField(QString::fromLatin1(g.coluna));
    }
    auto *nimb = new TGroupBox(TabPrecificacao);
    nimb->setTitle(QStringLiteral("Nimb"));
    nimb->setGeometry(8, 50, 530, 60);
    // The Nimb box overlaps the pricing edits at y 74 that were created before it. Lowering it
    // keeps those edits on top.
    nimb->lower();

    // The static_cast relies on each name having been created as a TDBEdit by the kEdits loop
    // above.
    auto edit = [this](const char *nome) { return static_cast<TDBEdit *>(FindComponent(QString::fromLatin1(nome))); };
    DBEditParCNPJCPF = edit("DBEditParCNPJCPF");
    DBEditParMunCod = edit("DBEditParMunCod");
    DBEditParPaisCod = edit("DBEditParPaisCod");
    DBEditParEmail = edit("DBEditParEmail");
    DBEditParWWW = edit("DBEditParWWW");
    DBEditMatriz = edit("DBEditMatriz");
    DBEditContMunCod = edit("DBEditContMunCod");
    DBEditRegTrib = edit("DBEditRegTrib");
    DBEditBenef = edit("DBEditBenef");
    DBEditPercDespFixa = edit("DBEditPercDespFixa");
    DBEditPercIRPJ = edit("DBEditPercIRPJ");
    DBEditPercCSLL = edit("DBEditPercCSLL");
    DBEditParEmail->SetCharCase(ecLowerCase);
    DBEditParWWW->SetCharCase(ecLowerCase);

    EditMunDes = kv::CaixaDescricao(TabEmpresa, "EditMunDes", 108, 140, 220);
    EditMunUF = kv::CaixaDescricao(TabEmpresa, "EditMunUF", 332, 140, 36);
    bbMun = kv::BotaoBusca(TabEmpresa, "bbMun", 80, 140);
    EditPaisDes = kv::CaixaDescricao(TabEmpresa, "EditPaisDes", 474, 140, 200);
    bbPais = kv::BotaoBusca(TabEmpresa, "bbPais", 446, 140);
    EditMatrizDes = kv::CaixaDescricao(GroupBoxMatriz, "EditMatrizDes", 118, 34, 350);
    bbMatriz = kv::BotaoBusca(GroupBoxMatriz, "bbMatriz", 90, 34);
    EditContMunDes = kv::CaixaDescricao(TabContador, "EditContMunDes", 314, 140, 220);
    EditContMunUF = kv::CaixaDescricao(TabContador, "EditContMunUF", 538, 140, 36);
    bbContMun = kv::BotaoBusca(TabContador, "bbContMun", 286, 140);
    EditRegTribDes = kv::CaixaDescricao(TabDadosFiscais, "EditRegTribDes", 98, 20, 300);
    bbRegTrib = kv::BotaoBusca(TabDadosFiscais, "bbRegTrib", 70, 20);
    EditBenefDes = kv::CaixaDescricao(TabDadosFiscais, "EditBenefDes", 98, 60, 300);
    bbBenef = kv::BotaoBusca(TabDadosFiscais, "bbBenef", 70, 60);

    // Both queries take their key as :0, parcod for the partner and empparcod for the company.
    kv::PreparaConsultaCache(QueryPar, USPar, DsPar, "QueryPar", QStringLiteral("select * from par where parcod = :0"));
    kv::PreparaConsultaCache(QueryEmp, USEmp, DsEmp, "QueryEmp", QStringLiteral("select * from emp where (empparcod=:0)"));
    // The delete statement keys on the old empparcod value.
    USEmp.DeleteSQL.SetText(QStringLiteral("delete from emp where empparcod = :OLD_empparcod"));

    // These settings are applied at each open of QueryPar.
    QueryPar.AfterOpen = [this](TDataSet *ds) {
        kv::MarcaObrigatorios(ds, tformemp::kObrigatoriosPar);
        ds->FieldByName(QStringLiteral("parcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        ds->FieldByName(QStringLiteral("parcep"))->SetEditMask(QStringLiteral("99.999\\-999;1;_"));
        ds->FieldByName(QStringLiteral("parcnpjcpf"))->OnChange = [this](TField *f) {
            const QString valor = f->AsString();
            // An empty value or "*" skips document validation.
            if (!valor.isEmpty() && valor != QLatin1String("*"))
                ValidaDocumentoCadastro(&DsPar, &QueryEmp);
        };
    };
    QueryEmp.AfterOpen = [this](TDataSet *ds) {
        kv::MarcaObrigatorios(ds, tformemp::kObrigatoriosEmp);
        ds->FieldByName(QStringLiteral("empparcod"))->SetDisplayFormat(QStringLiteral("00000000"));
        for (const char *c : {"emppercdespfixa", "emppercirpj", "empperccsll"})
            ds->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("#,##0.00"));
        // Changing the status shows or hides the head-office group immediately.
        ds->FieldByName(QStringLiteral("empsta"))->OnChange = [this](TField *) { mostraMatriz(); };
    };
    QueryPar.OnNewRecord = [this](TDataSet *d) { QueryParNewRecord(d); };
    QueryPar.BeforePost = [this](TDataSet *d) { QueryParBeforePost(d); };
    QueryPar.AfterScroll = [this](TDataSet *d) { QueryParAfterScroll(d); };
    kv::LigaPapelAoParceiro(QueryPar, QueryEmp);
    QueryEmp.OnNewRecord = [this](TDataSet *d) { QueryEmpNewRecord(d); };
    QueryEmp.BeforePost = [this](TDataSet *d) { QueryEmpBeforePost(d); };
    QueryEmp.BeforeDelete = [this](TDataSet *d) { QueryEmpBeforeDelete(d); };
    QueryEmp.AfterDelete = [this](TDataSet *) { GravaExclusao(&DsEmp); };
    QueryEmp.AfterScroll = [this](TDataSet *d) { QueryEmpAfterScroll(d); };
    DsPar.OnStateChange = [this](TDataSource *s) { DsParStateChange(s); };
    DsEmp.OnStateChange = [this](TDataSource *s) { DsEmpStateChange(s); };

    // Each lookup ties a code edit to its description boxes, its search button and a provider of
    // SQL.
    auto liga = [](TDBEdit *codigo, const QList<QWidget *> &alvos, TBitBtn *b, TProvedorSQL provedor) {
        new TCriadorLookup(codigo, alvos, b, std::move(provedor));
    };
    liga(DBEditParPaisCod, {EditPaisDes}, bbPais,
         TCriadorSQL(QStringLiteral("pais"), QStringLiteral("paiscod"), QStringLiteral("paisdes")).Provedor());
    // One provider serves both municipality lookups. Its second column, aliased UF, fills the
    // second box of each pair.
    const TProvedorSQL municipio =
        TCriadorSQL(QStringLiteral("mun"), QStringLiteral("muncod"), QStringLiteral("mundes,munufsigla as UF")).Provedor();
    liga(DBEditParMunCod, {EditMunDes, EditMunUF}, bbMun, municipio);
    liga(DBEditContMunCod, {EditContMunDes, EditContMunUF}, bbContMun, municipio);
    liga(DBEditBenef, {EditBenefDes}, bbBenef,
         ProvedorSQL(QStringLiteral("select benefdes from benef where benefcod = :0"),
                         TCriadorSQL(QStringLiteral("benef"), QStringLiteral("benefcod"),
                                     QStringLiteral("benefdes,benefredaliqentrada as \"Aliq.Entrada\","
                                                    "benefredaliqsaida as \"Aliq.Saida\""))
                             .SQLBusca()));
    liga(DBEditRegTrib, {EditRegTribDes}, bbRegTrib,
         ProvedorSQL(QStringLiteral("select regtribdes from regtrib where regtribcod = :0"),
                         TCriadorSQL(QStringLiteral("regtrib"), QStringLiteral("regtribcod"),
                                     QStringLiteral("regtribdes,regtribtipo as Tipo"))
                             .SQLBusca()));
    // The head-office lookup gets its SQL from RetornaSQLMatriz, which leaves out the company
    // being edited.
    liga(DBEditMatriz, {EditMatrizDes}, bbMatriz,
         [this](QObject *s, quint8 tipo, QString &sql) { RetornaSQLMatriz(s, tipo, sql); });

    (new TCompCtrl(DBEditParCNPJCPF))->AceitarDigitos();
    for (TDBEdit *e : {DBEditPercDespFixa, DBEditPercIRPJ, DBEditPercCSLL})
        (new TCompCtrl(e))->AceitarNumeros();
    DBEditParWWW->OnDblClick = [this](TObject *) { AbreURL(DBEditParWWW->Text(), QStringLiteral("H")); };
    DBEditParEmail->OnDblClick = [this](TObject *) { AbreURL(DBEditParEmail->Text(), QStringLiteral("E")); };

    OnCreate = [this](TObject *s) { FormCreate(s); };
    OnShow = [this](TObject *s) { FormShow(s); };
    OnClose = [this](TObject *s, TCloseAction &a) { FormClose(s, a); };
    // Keys are routed to TeclaForm with DsPar and the page control.
    OnKeyDown = [this](TObject *, quint16 &k, TShiftState) { TeclaForm(&DsPar, k, PageControl1, this); };
    tbNovo->OnClick = [this](TObject *s) { tbNovoClick(s); };
    tbAlterar->OnClick = [this](TObject *s) { tbAlterarClick(s); };
    tbGravar->OnClick = [this](TObject *s) { tbGravarClick(s); };
    tbExcluir->OnClick = [this](TObject *s) { tbExcluirClick(s); };
    tbBuscar->OnClick = [this](TObject *s) { tbBuscarClick(s); };
    tbListagem->OnClick = [this](TObject *s) { tbListagemClick(s); };
    tbAjuda->OnClick = [](TObject *) { Application().HelpContext(94); };
    tbSair->OnClick = [this](TObject *) { Close(); };
}

TFormEmp::~TFormEmp()
{
    // retira also runs from FormClose, so it can run twice for one form.
    retira();
}

void TFormEmp::retira()
{
    kv::RetiraCadastro(kv::CadastroParceiro::Empresa, this);
}

void TFormEmp::FormCreate(TObject *Sender)
{
    TFormBase::FormCreate(Sender);
    // The permission flags are filled before they are announced and before DsEmpStateChange uses
    // them.
    VerificaPrivilegios(PodeIncluir, PodeAlterar, PodeExcluir);
    PageControl1->SetActivePageIndex(0);
    PageControlSped->SetActivePageIndex(0);
    kv::AnunciaCadastro(kv::CadastroParceiro::Empresa, this, nullptr, PodeIncluir, PodeExcluir, PodeAlterar);
}

void TFormEmp::FormShow(TObject *Sender)
{
    TFormBase::FormShow(Sender);
    QueryPar.Close();
    // QueryPar is opened with parameter 0 before IniciaForm runs on DsEmp.
    QueryPar.Params[0].SetAsInteger(0);
    QueryPar.Open();
    IniciaForm(this, &DsEmp);
    // Called directly so that the buttons and the head-office group match the state at first
    // display.
    DsEmpStateChange(&DsEmp);
    mostraMatriz();
}

void TFormEmp::FormClose(TObject *Sender, TCloseAction &Action)
{
    // Order of teardown: FechaForm on the partner query, then the company query is closed, then
    // the form withdraws from the register before the base closes.
    FechaForm(this, &QueryPar);
    QueryEmp.Close();
    retira();
    TFormBase::FormClose(Sender, Action);
}

void TFormEmp::RetornaSQLMatriz(QObject *, quint8 tipo, QString &sql) const
{
    // The current partner code is excluded from the candidates. When there is no partner row, 0 is
    // used.
    const QString proprio = QueryPar.Active() && !QueryPar.IsEmpty()
                                ? QString::number(QueryPar.FieldByName(QStringLiteral("parcod"))->AsInteger())
                                : QStringLiteral("0");
    // tipo 1 builds the description query for the code in :0, and tipo 2 builds the search list
    // matched on the code as text. With current code 15 the tail reads "parcod <> 15". Both
    // queries only admit partners that have an emp row.
    if (tipo == 1)
        sql = QStringLiteral("Select pardes from par      join emp on parcod = :0                  and parcod = "
                             "empparcod                  and parcod <> ")
              + proprio + QStringLiteral(" Order By pardes");
    else if (tipo == 2)
        sql = QStringLiteral("Select parcod as Codigo,pardes as Descrição ,parfan as Fantasia ,parcnpjcpf as CNPJ "
                             ",parierg as Inscricao ,mundes as Municipio ,munufsigla as UF from par join mun on muncod "
                             "= parmuncod join emp on parcod = empparcod and parcod <> ")
              + proprio + QStringLiteral(" where cast(parcod as varchar(20)) like :0 Order By pardes");
}

void TFormEmp::mostraMatriz()
{
    // The group is visible only for a branch (F). It stays hidden while QueryEmp is closed or
    // empty.
    GroupBoxMatriz->SetVisible(QueryEmp.Active() && !QueryEmp.IsEmpty()
                               && QueryEmp.FieldByName(QStringLiteral("empsta"))->AsString() == QLatin1String("F"));
}

void TFormEmp::DsParStateChange(TDataSource *)
{
    // Runs on every state change of DsPar, passing the CNPJ/CPF edit.
    kv::TravaDocumento(&QueryPar, DBEditParCNPJCPF);
}

void TFormEmp::DsEmpStateChange(TDataSource *)
{
    HabilitaBotoes(&DsEmp, this, PodeIncluir, PodeExcluir, PodeAlterar);
    // The search buttons are enabled only while QueryEmp is being edited.
    const bool editando = kv::EmEdicao(&QueryEmp);
    for (TBitBtn *b : {bbMun, bbPais, bbMatriz, bbContMun, bbRegTrib, bbBenef})
        b->SetEnabled(editando);
}

void TFormEmp::tbNovoClick(TObject *)
{
    kv::ComAviso([this] {
        // The description boxes are not data-bound, so they are cleared by hand before the insert.
        for (TEdit *e : {EditMunDes, EditMunUF, EditPaisDes, EditMatrizDes, EditContMunDes, EditContMunUF,
                         EditRegTribDes, EditBenefDes})
            e->Clear();
        QueryPar.Insert();
        PageControl1->SetActivePageIndex(0);
    });
}

void TFormEmp::tbAlterarClick(TObject *)
{
    // Editing is offered only when a company row is loaded.
    if (QueryEmp.Active() && !QueryEmp.IsEmpty())
        kv::ComAviso([this] { QueryPar.Edit(); });
}

void TFormEmp::QueryParNewRecord(TDataSet *DataSet)
{
    kv::IniciaNovoParceiro(DataSet);
}

void TFormEmp::QueryEmpNewRecord(TDataSet *DataSet)
{
    // Copies the partner's current parcod as the company key and sets the status to branch. grava
    // writes the saved code over it when the partner is new.
    DataSet->FieldByName(QStringLiteral("empparcod"))->SetValue(QueryPar.FieldByName(QStringLiteral("parcod"))->Value());
    DataSet->FieldByName(QStringLiteral("empsta"))->SetAsString(QStringLiteral("F"));
}

void TFormEmp::QueryParBeforePost(TDataSet *DataSet)
{
    // The returned flag tells whether the partner row is being inserted.
    const bool inserindo = kv::CarimbaParceiro(DataSet);
    ValidaEGeraSQL(&DsPar, QStringLiteral("par"), QStringLiteral("parcod"));
    // Pending company edits are posted inside the partner's post, so both rows go to the save
    // together.
    if (kv::EmEdicao(&QueryEmp))
        QueryEmp.Post();
    TField *codigo = DataSet->FieldByName(QStringLiteral("parcod"));
    // A code is drawn only for an insert that still has no positive parcod. For example, a new
    // partner with parcod 0 gets NovoCodigoParceiro.
    if (inserindo && codigo->AsInteger() <= 0)
        codigo->SetAsInteger(kv::NovoCodigoParceiro());
}

void TFormEmp::QueryEmpBeforePost(TDataSet *DataSet)
{
    // A head office has no head office. Cleared before the statement is
    // built, so that a branch turned head office loses its code in the
    // database too.
    if (DataSet->FieldByName(QStringLiteral("empsta"))->AsString() == QLatin1String("M"))
        DataSet->FieldByName(QStringLiteral("empmatrizempparcod"))->Clear();
    // Runs after the head-office code has been cleared, so the statement sees the cleared value.
    ValidaEGeraSQL(&DsEmp, QStringLiteral("emp"), QStringLiteral("empparcod"));
}

void TFormEmp::tbGravarClick(TObject *)
{
    // Nothing is saved unless the partner row is being edited.
    if (!kv::EmEdicao(&QueryPar))
        return;
    // A head-office code typed and not left yet is checked before the post.
    const kv::LookupsCodigo lookups{
        {DBEditMatriz, [this](QObject *s, quint8 t, QString &sql) { RetornaSQLMatriz(s, t, sql); }}};
    // Nothing stored gives the company back as typed, with the code its post
    // drew for another attempt.
    kv::TelaDigitada digitada(this, {&QueryPar, &QueryEmp});
    digitada.MantemChave(QueryPar, QStringLiteral("parcod"));
    // Stops at the first failing step: the focused code check, then the post of QueryPar.
    if (!kv::ConfereCodigoFocado(this, lookups) || !kv::PostaCadastro(QueryPar, PageControl1))
        return;
    // Gravada is called only on success. Otherwise TelaDigitada restores the typed screen.
    if (grava())
        digitada.Gravada();
}

bool TFormEmp::grava()
{
    // The statuses are read before the save, because the callback runs after it.
    const bool parceiroNovo = QueryPar.UpdateStatus() == usInserted;
    // A partner taken over as a company is a new company too, and needs its
    // sequences as much as a new partner does.
    const bool empresaNova = QueryEmp.UpdateStatus() == usInserted;
    // The callback receives the saved partner code. For a new partner that code is written into
    // empparcod and the company row is posted again.
    const bool gravado = kv::GravaParceiroComPapel(this, QueryPar, QueryEmp, PageControl1, [&](int codigo) {
        if (parceiroNovo) {
            QueryEmp.Edit();
            QueryEmp.FieldByName(QStringLiteral("empparcod"))->SetAsInteger(codigo);
            QueryEmp.Post();
        }
        if (empresaNova)
            kv::CriaSequenciasNumeracao(codigo);
    });
    // After a successful save the partner and the descriptions are reloaded.
    if (gravado)
        QueryEmpAfterScroll(&QueryEmp);
    return gravado;
}

void TFormEmp::QueryEmpBeforeDelete(TDataSet *DataSet)
{
    const QVariant codigo = DataSet->FieldByName(QStringLiteral("empparcod"))->Value();
    // Each query runs with the company code as :0, in the order listed. Each one has its own
    // refusal message naming the table that uses the company.
    const struct {
        const char *sql, *onde;
    } usos[] = {
        {"select funempparcod from fun where funempparcod = :0 limit 1", "Funcionários"},
        {"select fcrempparcod from fcr where fcrempparcod = :0 limit 1", "Representantes de Fornecedores"},
        {"select fpeempparcod from fpe where fpeempparcod = :0 limit 1", "Fornecedores Principais"},
        {"select faeempparcod from fae where faeempparcod = :0 limit 1", "Fornecedores Alternativos"},
        // The company's own documents, stock and money: gone with its row,
        // the lists that join it would drop them.
        {"select pvempparcod from pv where pvempparcod = :0 limit 1", "Pedidos de Venda"},
        {"select nfempparcod from nf where nfempparcod = :0 limit 1", "Notas Fiscais"},
        {"select cprempparcod from cpr where cprempparcod = :0 limit 1", "Contas a Pagar e a Receber"},
        {"select estempparcod from est where estempparcod = :0 limit 1", "Estoques"},
    };
    for (const auto &u : usos)
        kv::RecusaSeUtilizado(QString::fromLatin1(u.sql), codigo,
                              QStringLiteral("Exclusão Rejeitada. Empresa está sendo utilizada em ")
                                  + QString::fromUtf8(u.onde) + QStringLiteral("!"));
}

void TFormEmp::tbExcluirClick(TObject *)
{
    // Descriptions and partner are reloaded only when ExcluiPapel reports a deletion.
    if (kv::ExcluiPapel(&DsEmp, &QueryPar, QStringLiteral("a Empresa")))
        QueryEmpAfterScroll(&QueryEmp);
}

void TFormEmp::tbBuscarClick(TObject *)
{
    // The search matches pardes and returns empparcod, and it passes the CNPJ/CPF edit to
    // Pesquisa.
    Pesquisa(QStringLiteral("select empparcod,pardes as Descrição,parcnpjcpf as CNPJ from emp,par where "
                            "(empparcod=parcod) and (pardes like :0) order by pardes"),
             &DsEmp, DBEditParCNPJCPF, true);
}

void TFormEmp::tbListagemClick(TObject *)
{
    kv::ComAviso([this] {
        Listagem(&DsEmp, QStringLiteral("Empresas"),
                 QStringLiteral("select empparcod,pardes as Descrição from emp,par where empparcod=parcod order by pardes"));
    });
}

void TFormEmp::QueryEmpAfterScroll(TDataSet *DataSet)
{
    // An empty company set gives code 0, which reopens QueryPar with 0 and fills the descriptions
    // for code 0.
    const int codigo = DataSet->IsEmpty() ? 0 : DataSet->FieldByName(QStringLiteral("empparcod"))->AsInteger();
    // While the partner is being edited it is not reopened, so typed data is kept.
    if (!kv::EmEdicao(&QueryPar)) {
        QueryPar.Close();
        QueryPar.Params[0].SetAsInteger(codigo);
        QueryPar.Open();
        // An empty partner result calls QueryParAfterScroll directly, so the document mask and the
        // code display are refreshed for the empty row too.
        if (QueryPar.IsEmpty())
            QueryParAfterScroll(&QueryPar);
    }
    PreencheControles(QString::fromLatin1(tformemp::kDescricoes), codigo,
                      {EditMunDes, EditMunUF, EditPaisDes, EditContMunDes, EditContMunUF, EditRegTribDes,
                       EditMatrizDes, EditBenefDes});
    mostraMatriz();
    DsEmpStateChange(&DsEmp);
}

void TFormEmp::QueryParAfterScroll(TDataSet *DataSet)
{
    // The document mask is applied to parcnpjcpf from the row's current value, then the code is
    // shown on the form.
    MascaraDocumento(DataSet->FieldByName(QStringLiteral("parcnpjcpf")));
    MostraCodigo(this, DataSet);
}
