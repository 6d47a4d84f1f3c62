/*
 * Turns stored CT-e records into signed documents and drives them through the issuing component:
 * generate, send, query, print and cancel. AdicionarCTe collects the CT-e codes to work on.
 * Configurar loads the session company's settings into the component, which the other steps then
 * use. GerarXML bills each CT-e and fills one component document per code from the SqlDadosCTe
 * rows, then generates, signs and validates them and stores each new key. Enviar regenerates
 * before sending, and Consultar reads each stored key back, storing an authorisation only when its
 * protocol matches. Each public step runs inside Protegido, so a failure goes to aoInformar when
 * it is set and is thrown as an Exception otherwise.
 */
#include "dfe/cte/app/TServicoCTe.h"
#include "dfe/cte/app/TServicoCTeCancelamento.h"

#include "core/PastaPrograma.h"
#include "core/RotinasNumero.h"
#include "core/Sessao.h"
#include "core/SqlHelpers.h"
#include "dfe/core/CodigoNumericoGuardado.h"
#include "dfe/core/TConfiguracoes.h"
#include "dfe/cte/TCTe.h"
#include "dfe/cte/TConfiguracoesCTe.h"
#include "dfe/cte/TConhecimentos.h"
#include "dfe/cte/ws/TCTeConsulta.h"
#include "dfe/cte/ws/TCTeRetRecepcao.h"
#include "dfe/cte/ws/TWebServices.h"
#include "dfe/core/ConversaoDFe.h"
#include "dfe/core/ProtocoloSituacao.h"
#include "dfe/core/TConsReciDFe.h"
#include "platform/db/Exceptions.h"
#include "platform/db/TField.h"
#include "platform/db/TQuery.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The CT-e's data with its company (issuer, sender and dispatcher), its
// customer at the delivery address (recipient, receiver and taker) and one
// row per linked invoice. The CT-e (:0) and the company (:1) are bound.
constexpr const char *SqlDadosCTe = R"(select
  emp_uf.ufcodibge as Ide_cUF,
  emp_uf.ufsigla as Ide_UFEnv, emp_uf.ufsigla as Ide_UFIni,
  emp_mun.muncod as Ide_cMunEnv, emp_mun.muncod as Ide_cMunIni, emp_mun.muncod as emit_cMun,
  emp_mun.muncod as rem_cMun, emp_mun.muncod as exp_cMun,
  emp_mun.mundes as Ide_xMunEnv, emp_mun.mundes as Ide_xMunIni, emp_mun.mundes as emit_xMun,
  emp_mun.mundes as rem_xMun, emp_mun.mundes as exp_xMun,
  ctecod as Ide_cCT, ctecfopcod as Ide_CFOP, ctemodelo as Ide_modelo, cteserie as Ide_serie, ctenum as Ide_nCT,
  opnfdes as Ide_natOp,
  dest_mun.muncod as Ide_cMunFim, dest_mun.muncod as dest_cMun, dest_mun.muncod as rec_cMun,
  dest_mun.mundes as Ide_xMunFim, dest_mun.mundes as dest_xMun, dest_mun.mundes as rec_xMun,
  dest_mun.munufsigla as Ide_UFFim, dest_mun.munufsigla as dest_UF, dest_mun.munufsigla as rec_UF,
  ctedtemi as Ide_dhEmi,
  emp_par.pardes as emit_xNome, emp_par.pardes as rem_xNome, emp_par.pardes as exp_xNome,
  emp_par.parfan as emit_xFant, emp_par.parfan as rem_xFant,
  emp_par.parrua as emit_xLgr, emp_par.parrua as rem_xLgr, emp_par.parrua as exp_xLgr,
  emp_par.par_end_numero as emit_nro, emp_par.par_end_numero as rem_nro, emp_par.par_end_numero as exp_nro,
  emp_par.par_end_complemento as emit_xCpl, emp_par.par_end_complemento as rem_xCpl,
  emp_par.par_end_complemento as exp_xCpl,
  emp_par.parbai as emit_xBairro, emp_par.parbai as rem_xBairro, emp_par.parbai as exp_xBairro,
  emp_par.parcep as emit_CEP, emp_par.parcep as rem_CEP, emp_par.parcep as exp_CEP,
  emp_mun.munufsigla as emit_UF, emp_mun.munufsigla as rem_UF, emp_mun.munufsigla as exp_UF,
  emp_pais.paiscodibge as rem_cPais, emp_pais.paiscodibge as exp_cPais,
  emp_pais.paisdes as rem_xPais, emp_pais.paisdes as exp_xPais,
  emp_par.parfone as emit_fone, emp_par.parfone as rem_fone, emp_par.parfone as exp_fone,
  emp_par.parcnpjcpf as emit_cnpjcpf, emp_par.parcnpjcpf as rem_cnpjcpf, emp_par.parcnpjcpf as exp_cnpjcpf,
  emp_par.parierg as emit_ie, emp_par.parierg as rem_ie, emp_par.parierg as exp_ie,
  emp.emp_crt as emit_CRT,
  dest_par.pardes as dest_xNome, dest_par.pardes as rec_xNome,
  cliruaent as dest_xLgr, cliruaent as rec_xLgr,
  clibaient as dest_xBairro, clibaient as rec_xBairro,
  clicepent as dest_CEP, clicepent as rec_CEP,
  dest_pais.paiscodibge as dest_cPais, dest_pais.paiscodibge as rec_cPais,
  dest_pais.paisdes as dest_xPais, dest_pais.paisdes as rec_xPais,
  dest_par.parcnpjcpf as dest_cnpjcpf, dest_par.parcnpjcpf as rec_cnpjcpf,
  dest_par.parierg as dest_ie, dest_par.parierg as rec_ie,
  clifoneent as dest_fone, clifoneent as rec_fone,
  seg_par.pardes as seg_xSeg,
  cterespseguro as seg_respSeg,
  ctevl as vPrest_vTPrest, ctevl as vPrest_vRec,
  ctevlmerc as vCarga,
  nfechave as infNFe_chave,
  ctecstcod as icms_CST, ctebcicms as icms_vBC, ctealiqicms as icms_pICMS, ctevlicms as icms_vICMS,
  ctepercredbcicms as icms_pRedBC,
  round(nfpesobruto,2) as nfpesobruto,
  sum(round(uvepesobruto * nfiqtde,2)) as uve_pesobruto,
  case when nfvol > 0 then round(nfvol) when coalesce(nfnumvol, 0) = 0 then 1 else round(nfnumvol) end as nfvol,
  (select prodes from nf pred_nf
     join nfi pred_nfi on pred_nfi.nfinfcod = pred_nf.nfcod
     join pro on procod = pred_nfi.nfiprocod
    where pred_nf.nfctecod = cte.ctecod and pred_nf.nfempparcod = cte.cteempparcod
    order by pred_nfi.nfiqtde desc limit 1) as proPred
from cte
join opnf on opnfcod = cteopnfcod
join emp on ctecod = :0 and ctesta = 'FT' and empparcod = cteempparcod
join par emp_par on emp_par.parcod = empparcod and empparcod = :1
join mun emp_mun on emp_mun.muncod = emp_par.parmuncod
join uf emp_uf on emp_uf.ufsigla = emp_mun.munufsigla
join pais emp_pais on emp_pais.paiscod = emp_par.parpaiscod
join cli on cliparcod = ctedestparcod
join par dest_par on dest_par.parcod = cliparcod
join mun dest_mun on dest_mun.muncod = climuncodent
join pais dest_pais on dest_par.parpaiscod = dest_pais.paiscod
join nf on nfctecod = ctecod and nfempparcod = cteempparcod
join nfe on nfenfcod = nfcod
join nfi on nfinfcod = nfcod
join uve on nfiprocod = uveprocod and nfiuvecod = uvecod
left join par seg_par on seg_par.parcod = ctesegparcod
group by ctecod, opnfcod, empparcod, emp_par.parcod, emp_mun.muncod, emp_uf.ufsigla, emp_pais.paiscod,
  cliparcod, dest_par.parcod, dest_mun.muncod, dest_pais.paiscod, nfcod, nfenfcod, seg_par.parcod
order by nfcod)";

// Where a CT-e keeps its key's numeric code; a key stored for it before
// codes were kept gives the code.
constexpr kv::GuardaCodigoNumerico CodigoNumericoCTe{
    "CT-e",
    R"(select ctecct as codigo,
coalesce((select nullif(trim(ctexmlchave), '') from ctexml where ctexmlctecod = ctecod), '') as chave
from cte where ctecod = :0)",
    "update cte set ctecct = :0 where ctecod = :1 and ctecct is null"};

TField *campo(const TDataSet &ds, const char *nome)
{
    return ds.FieldByName(QString::fromLatin1(nome));
}

QString texto(const TDataSet &ds, const QString &nome)
{
    return ds.FieldByName(nome)->AsString();
}

QString mensagem(const std::exception &e)
{
    // A kv::BaseException carries its text in message(); any other exception's what() is read as
    // UTF-8.
    if (const auto *k = dynamic_cast<const kv::BaseException *>(&e))
        return k->message();
    return QString::fromUtf8(e.what());
}

QString digitos(const QString &valor)
{
    // Keeps only the ASCII characters 0 to 9, so "12.345-678" gives "12345678". An empty or
    // digit-free value gives an empty string.
    QString d;
    for (const QChar c : valor) {
        if (c >= u'0' && c <= u'9')
            d += c;
    }
    return d;
}

// The street number: its digits, "0" when there are none.
QString numeroEndereco(const QString &valor)
{
    const QString d = digitos(valor);
    return d.isEmpty() ? QStringLiteral("0") : d;
}

int cep(const QString &valor)
{
    const QString d = digitos(valor);
    // Only the first nine digits are converted, so a longer value still fits in an int. For
    // example, "89.010-000" gives 89010000, and a value with no digits gives 0.
    return d.isEmpty() ? 0 : d.left(9).toInt();
}

// A CPF (fewer than 12 characters) without registration is "ISENTO".
QString inscricao(const QString &cnpjcpf, const QString &ie)
{
    // The size counts every character, punctuation included. For example, an 11-character CPF with
    // a blank registration gives "ISENTO", while a 14-character CNPJ keeps its blank IE.
    if (cnpjcpf.size() < 12 && ie.isEmpty())
        return QStringLiteral("ISENTO");
    return ie;
}

// Money and quantities to two decimals.
kv::DecimalFixo valor2(const kv::Decimal &v)
{
    // The value is rounded half-even to two places as text and then parsed; text that fails to
    // parse gives a default DecimalFixo. For example, 2.345 gives 2.34 and 2.355 gives 2.36.
    return kv::DecimalFixo::deTexto(v.toString(2, kv::Rounding::HalfEven)).value_or(kv::DecimalFixo());
}

kv::DecimalFixo valor2(const TDataSet &ds, const char *nome)
{
    return valor2(campo(ds, nome)->AsDecimal());
}

void enderecoParte(cte::TEndereco &e, const TDataSet &ds, const QString &p, bool comNumero)
{
    // Field names are the prefix p followed by a fixed suffix, so the statement's aliases must
    // follow that pattern.
    e.xLgr = texto(ds, p + QStringLiteral("xLgr"));
    if (comNumero) {
        e.nro = numeroEndereco(texto(ds, p + QStringLiteral("nro")));
        e.xCpl = texto(ds, p + QStringLiteral("xCpl"));
    } else {
        // The customer prefixes have no nro or xCpl columns in the statement. Without comNumero,
        // the number is "0" and the complement is not read, so FieldByName is never asked for
        // those missing fields.
        e.nro = QStringLiteral("0");
    }
    e.xBairro = texto(ds, p + QStringLiteral("xBairro"));
    e.cMun = ds.FieldByName(p + QStringLiteral("cMun"))->AsInteger();
    e.xMun = texto(ds, p + QStringLiteral("xMun"));
    e.CEP = cep(texto(ds, p + QStringLiteral("CEP")));
    e.UF = texto(ds, p + QStringLiteral("UF"));
    e.cPais = ds.FieldByName(p + QStringLiteral("cPais"))->AsInteger();
    e.xPais = texto(ds, p + QStringLiteral("xPais"));
}

// The recipient and the receiver: the customer at its delivery address.
template <class Parte>
void parteDoCliente(Parte &parte, cte::TEndereco &endereco, const TDataSet &ds, const QString &prefixo)
{
    parte.CNPJCPF = texto(ds, prefixo + QStringLiteral("cnpjcpf"));
    parte.IE = inscricao(parte.CNPJCPF, texto(ds, prefixo + QStringLiteral("ie")));
    parte.xNome = texto(ds, prefixo + QStringLiteral("xNome"));
    parte.fone = texto(ds, prefixo + QStringLiteral("fone"));
    // Passed false because the statement gives the customer's delivery address no number or
    // complement.
    enderecoParte(endereco, ds, prefixo, false);
}

} // namespace

// The schemas folder sits under the program folder. The data statement is set once here and
// reopened for each CT-e by PreencherCTe.
TServicoCTe::TServicoCTe() : PastaSchemas(kv::PastaPrograma() + QStringLiteral("Schemas")), m_dados(new TQuery)
{
    m_dados->SetName(QStringLiteral("QDadosCTe"));
    m_dados->SetDatabase(vuzov);
    m_dados->SQL.SetText(QString::fromUtf8(SqlDadosCTe));
}

TServicoCTe::~TServicoCTe() = default;

void TServicoCTe::Informar(const QString &Texto, int Tipo)
{
    // With a handler, every kind of message goes to it and nothing throws. Without one, only kind
    // 1 becomes an Exception and every other kind is dropped.
    if (aoInformar) {
        aoInformar(Texto, Tipo);
        return;
    }
    if (Tipo == 1)
        throw Exception(Texto);
}

void TServicoCTe::Protegido(const std::function<void()> &Operacao)
{
    // Any std::exception is turned into a kind-1 message. With a handler it is only reported and
    // the caller carries on; without one it is thrown again as an Exception.
    try {
        Operacao();
    } catch (const std::exception &e) {
        Informar(mensagem(e), 1);
    }
}

void TServicoCTe::AdicionarCTe(int Codigo)
{
    // Codes accumulate, duplicates included, until the list is cleared.
    m_ctes.append(Codigo);
}

void TServicoCTe::Configurar()
{
    Protegido([this] {
        // Opens the settings of the session's company. An empty result stops the step with a
        // kind-1 message.
        m_dmConfCTe.Abrir(CodigoEmpresa);
        const TQuery &q = m_dmConfCTe.QConfCTe;
        if (q.IsEmpty()) {
            Informar(QStringLiteral("Não foi encontrada nenhuma configuração de CT-e válida\r\n"
                                    "Acesse \"Configuração\" e preencha os dados corretamente."),
                     1);
            return;
        }
        cte::TConfiguracoesCTe *conf = m_dmRURoCTe.RURoCTe1.GetConfiguracoes();
        cte::TArquivosConfCTe *arquivos = conf->GetArquivos();
        // Files are split by month under the configured XML folder, which also serves as the CT-e
        // path. arquivoGerado later asks the same file settings where a signed file was saved.
        arquivos->SetSepararPorMes(true);
        arquivos->SetPathSalvar(campo(q, "confcte_dir_arq_xml")->AsString());
        arquivos->PathCTe = campo(q, "confcte_dir_arq_xml")->AsString();
        arquivos->SetPathSchemas(PastaSchemas);
        arquivos->Salvar = true;
        conf->Certificados()->SetNumeroSerie(campo(q, "confcte_cert_num_serie")->AsString());
        conf->WebServices()->SetUF(campo(q, "confcte_nfe_uf")->AsString());
        // Only "1" and "2" are accepted after trimming. Any other value leaves the environment as
        // it was and reports kind 1, which throws when no handler is set.
        const QString ambiente = campo(q, "confcte_ambiente")->AsString().trimmed();
        if (ambiente == QLatin1String("1")) {
            conf->WebServices()->Ambiente = taProducao;
        } else if (ambiente == QLatin1String("2")) {
            conf->WebServices()->Ambiente = taHomologacao;
        } else {
            Informar(QStringLiteral("Não foi possível obter o tipo de ambiente com o valor: %1\r\n"
                                    "Valores Aceitos: \r\n1 - Produção \r\n2 - Homologação ")
                         .arg(ambiente),
                     1);
        }
    });
}

bool TServicoCTe::GerarXML()
{
    bool gerado = false;
    Protegido([this, &gerado] {
        // An empty list returns with gerado still false, which stops Enviar before any send.
        if (m_ctes.isEmpty()) {
            Informar(QStringLiteral("Não foram informados CTe's para envio"), 1);
            return;
        }
        const auto relogio = [this] { return m_dmRURoCTe.RURoCTe1.Relogio().agora(); };
        // Every CT-e is billed before any is filled, with the component's clock as the time
        // source.
        for (const int codigo : m_ctes) {
            TServicoCTeFaturar faturar(codigo, relogio);
            faturar.Faturar();
        }

        cte::TConhecimentos &conhecimentos = m_dmRURoCTe.RURoCTe1.Conhecimentos();
        // The collection and the code list are cleared together, so only this run's documents are
        // generated and the two lists stay aligned.
        conhecimentos.Clear();
        m_codigosDocumentos.clear();
        for (const int codigo : m_ctes) {
            try {
                // A failure is reported with the CT-e's code. With a handler the loop goes on with
                // the remaining codes; without one the Exception ends the whole generation.
                PreencherCTe(codigo);
            } catch (const std::exception &e) {
                Informar(QStringLiteral("Problema ao Gerar CT-e:%1\r\n%2").arg(codigo).arg(mensagem(e)), 1);
            }
        }

        Informar(QStringLiteral("Gerando..."), 0);
        conhecimentos.GerarCTe();
        // The schema requires the signature: the document is validated once
        // signed, or no CT-e would ever pass.
        Informar(QStringLiteral("Assinando..."), 0);
        conhecimentos.Assinar();
        Informar(QStringLiteral("Validando..."), 0);
        conhecimentos.Validar();

        // The key is stored as digits only. The row is found through m_codigosDocumentos, whose
        // index i names the CT-e of conhecimentos[i].
        for (int i = 0; i < conhecimentos.Count(); ++i) {
            const cte::TCTe &documento = conhecimentos[i].CTe();
            Informar(QStringLiteral("Atualizando Chave...") + documento.infCte.Id, 0);
            // A key once stored stays: generating again never rewrites it.
            ExecutaSQL(QStringLiteral("update ctexml set ctexmlchave = :0, ctexmlaltusuparcod = :1, "
                                      "ctexmlalthorario = :2 where ctexmlctecod = :3 and "
                                      "coalesce(trim(ctexmlchave), '') = ''"),
                       QVariantList{digitos(documento.infCte.Id), CodigoUsuario, relogio(),
                                    m_codigosDocumentos.value(i)});
        }
        Informar(QStringLiteral("Arquivo Gerado"), 3);
        gerado = true;
    });
    return gerado;
}

void TServicoCTe::Enviar()
{
    Protegido([this] {
        // GerarXML reports its own failures; false means generation did not reach its end, so
        // nothing is sent.
        if (!GerarXML())
            return;
        cte::TRURoCTe &componente = m_dmRURoCTe.RURoCTe1;
        if (componente.Conhecimentos().Count() == 0) {
            Informar(QStringLiteral("Não foi encontrado nenhum conhecimento"), 1);
            return;
        }
        Informar(QStringLiteral("Enviando CTe"), 0);
        componente.Enviar(1, true, false);

        Informar(QStringLiteral("Envio CTe"), 0);
        // The reply is logged field by field, but only when the component's web services are the
        // cte::TWebServices type.
        if (auto *servicos = dynamic_cast<cte::TWebServices *>(componente.WebServices())) {
            const cte::TCTeRetRecepcao &r = servicos->Retorno();
            Informar(QStringLiteral("tpAmb: ") + dfTpAmbToStr(r.tpAmb), 0);
            Informar(QStringLiteral("verAplic: ") + r.verAplic, 0);
            Informar(QStringLiteral("cStat: ") + QString::number(r.cStat), 0);
            Informar(QStringLiteral("cUF: ") + QString::number(r.cUF), 0);
            Informar(QStringLiteral("xMotivo: ") + r.xMotivo, 0);
            Informar(QStringLiteral("xMsg: ") + r.Msg(), 0);
            Informar(QStringLiteral("Recibo: ") + r.Recibo, 0);
            Informar(QStringLiteral("Protocolo: ") + r.Protocolo, 0);
            const int protocolos = r.RetConsReci().ProtDFe.Count();
            // With zero protocols a single line says so; otherwise one line is logged per
            // protocol.
            if (protocolos == 0)
                Informar(QStringLiteral("Nenhuma informação de retorno encontrada."), 0);
            for (int i = 0; i < protocolos; ++i)
                Informar(QStringLiteral("Gravando retorno."), 0);
        }
        // The collection is emptied after sending, so the sent documents are not kept in the
        // component.
        componente.Conhecimentos().Clear();
    });
}

void TServicoCTe::Cancelar(int Codigo, const QString &Justificativa)
{
    Protegido([this, Codigo, &Justificativa] {
        TServicoCTeCancelamento cancelamento;
        // The cancellation reuses the same handler, so its lines reach the same log. The success
        // line is written only if Cancelar returns without throwing.
        cancelamento.aoInformar = aoInformar;
        cancelamento.Cancelar(m_dmRURoCTe.RURoCTe1, Codigo, Justificativa);
        Informar(QStringLiteral("CTe cancelado com sucesso"), 0);
    });
}

void TServicoCTe::Consultar()
{
    // Each CT-e is queried inside its own Protegido. With a handler, one failure is reported and
    // the next code is still queried.
    for (const int codigo : m_ctes) {
        Protegido([this, codigo] {
            // The same clock supplies the change time written in the update below.
            m_dmCTe.Relogio = [this] { return m_dmRURoCTe.RURoCTe1.Relogio().agora(); };
            m_dmCTe.Abrir(codigo);
            TQuery &xml = m_dmCTe.QCTeXML;
            // When there is no XML row, the key is empty, and the query is made with that empty
            // key.
            const QString chave = digitos(xml.IsEmpty() ? QString() : campo(xml, "ctexmlchave")->AsString());
            Informar(QStringLiteral("Consultando CTe chave: ") + chave, 0);
            cte::TRURoCTe &componente = m_dmRURoCTe.RURoCTe1;
            componente.Consultar(chave, false);
            auto *servicos = dynamic_cast<cte::TWebServices *>(componente.WebServices());
            // Without the concrete web-services type the reply cannot be read, so this CT-e's step
            // ends with no message.
            if (!servicos)
                return;
            const cte::TCTeConsulta &r = servicos->Consulta();
            if (r.cStat == 100) {
                // Only the authorisation of the CT-e asked is stored: the
                // protocol must name its key and grant the use.
                const cte::TProcCTe &p = r.procCTe;
                // A returned refusal is reported as kind 1 and nothing is written. The two labels
                // name the documents in that refusal text.
                if (const auto recusa = kv::RecusaProtocoloSituacao({"outro CT-e", "do CT-e"}, chave, p.chCTe, p.cStat,
                                                                    p.xMotivo, p.nProt, {100})) {
                    Informar(*recusa + QStringLiteral("; nada foi gravado."), 1);
                    return;
                }
                // cstat is written as the literal '100', since no other status reaches here. The
                // receipt time is stored as text in dd/MM/yyyy hh:mm form.
                ExecutaSQL(QStringLiteral("update ctexml set ctexml_infprot_nprot = :0, ctexml_infprot_dhrecbto = :1, "
                                          "ctexml_infprot_msg = :2, ctexml_infprot_cstat = '100', "
                                          "ctexmlaltusuparcod = :3, ctexmlalthorario = :4 where ctexmlctecod = :5"),
                           QVariantList{p.nProt.trimmed(), p.dhRecbto.toString(QStringLiteral("dd/MM/yyyy hh:mm")),
                                        r.xMotivo, CodigoUsuario, m_dmCTe.Relogio(), codigo});
            }
            // The reply's reason is logged for every reply that gets this far, whether it was
            // stored or not.
            Informar(r.xMotivo, 0);
        });
    }
}

namespace {

// The signed CT-e is filed under the day it was generated unless the file
// settings file it under its emission date, so a CT-e generated in a later
// month than its emission lies in a later folder: its folders are searched
// from the emission day to today. Without any, the emission day's folder is
// named and loading it reports the missing file.
QString arquivoGerado(cte::TRURoCTe &componente, const QDate &emissao, const QString &nome)
{
    cte::TArquivosConfCTe *arquivos = componente.GetConfiguracoes()->GetArquivos();
    // PastaCTe gives the folder in which a file of that day would be saved; only the date is
    // passed.
    const auto caminho = [&](const QDate &dia) {
        return QDir(arquivos->PastaCTe(QDateTime(dia, QTime(0, 0)), QString(), QString(), 0)).filePath(nome);
    };
    // The file is stamped with the machine's day, as the saving step does.
    const QDate hoje = QDate::currentDate();
    QString anterior;
    // Days that map to the same folder are checked once, because a candidate equal to the previous
    // one is skipped; when files are split by month, a whole month costs one check. An invalid
    // emission date skips the loop.
    for (QDate dia = emissao; dia.isValid() && dia <= hoje; dia = dia.addDays(1)) {
        const QString candidato = caminho(dia);
        if (candidato == anterior)
            continue;
        if (QFileInfo::exists(candidato))
            return candidato;
        anterior = candidato;
    }
    return caminho(emissao);
}

} // namespace

void TServicoCTe::Imprimir()
{
    Protegido([this] {
        Informar(QStringLiteral("Iniciando Impressão"), 0);
        cte::TRURoCTe &componente = m_dmRURoCTe.RURoCTe1;
        // One Protegido covers the whole loop, so a failure for one CT-e ends printing for the
        // codes after it.
        for (const int codigo : m_ctes) {
            m_dmCTe.Abrir(codigo);
            const TQuery &c = m_dmCTe.QCTe;
            const TQuery &xml = m_dmCTe.QCTeXML;
            // The collection is cleared for each CT-e, so after loading, its last item is this
            // CT-e's document.
            componente.Conhecimentos().Clear();
            const QString chave = digitos(xml.IsEmpty() ? QString() : campo(xml, "ctexmlchave")->AsString());
            // Only a whole access key names the file.
            if (chave.size() != 44)
                throw Exception(QStringLiteral("Chave de acesso inválida para o CT-e Código: %1").arg(codigo));
            componente.Conhecimentos().LoadFromFile(
                arquivoGerado(componente, campo(c, "ctedtemi")->AsDate(), chave + QStringLiteral("-cte.xml")));
            // After the clear above, the last item is the document just loaded from the file.
            cte::Conhecimento &carregado = componente.Conhecimentos()[componente.Conhecimentos().Count() - 1];
            // The protocol stored by Consultar is put back on the loaded document. A blank stored
            // status leaves the file's own cStat.
            carregado.CTe().protCTe.nProt = campo(xml, "ctexml_infprot_nprot")->AsString();
            const QString status = campo(xml, "ctexml_infprot_cstat")->AsString().trimmed();
            if (!status.isEmpty())
                carregado.CTe().protCTe.cStat = StrToInt(status);
            Informar(QStringLiteral("Imprimindo CTe:") + carregado.NomeArq, 0);
            carregado.Imprimir();
        }
    });
}

void TServicoCTe::PreencherCTe(int Codigo)
{
    // The statement is reopened for each code: :0 is the CT-e and :1 the session's company, and
    // only CT-es with status 'FT' match. A CT-e with no linked invoice, NF-e row or items also
    // returns nothing and throws below.
    TQuery &q = *m_dados;
    q.Close();
    q.Params[0].SetAsInteger(Codigo);
    q.Params[1].SetAsInteger(CodigoEmpresa);
    q.Open();
    if (q.IsEmpty())
        throw Exception(QStringLiteral("Não foi possível encontrar dados para o CT-e Código: %1").arg(Codigo));
    // There is one row per linked invoice. Shared fields are read from the first row, and every
    // filler that walks the rows returns to First, so the fillers after it still read that row.
    q.First();
    cte::TCTe &documento = m_dmRURoCTe.RURoCTe1.Conhecimentos().Add().CTe();
    // The code is appended together with the document, keeping index i paired for GerarXML's key
    // update even if a filler below throws.
    m_codigosDocumentos.append(Codigo);
    PreencherIde(documento);
    PreencherEmitente(documento);
    PreencherRemetente(documento);
    PreencherDestinatario(documento);
    PreencherExpedidor(documento);
    PreencherRecebedor(documento);
    PreencherValores(documento);
    PreencherICMS(documento);
    PreencherCarga(documento);
    PreencherSeguro(documento);
    PreencherRodoviario(documento);
    PreencherNotas(documento);
}

void TServicoCTe::PreencherIde(cte::TCTe &CTe)
{
    const TQuery &q = *m_dados;
    cte::TIde &ide = CTe.ide;
    ide.cUF = campo(q, "Ide_cUF")->AsInteger();
    ide.CFOP = campo(q, "Ide_CFOP")->AsInteger();
    ide.natOp = campo(q, "Ide_natOp")->AsString();
    ide.forPag = cte::fpAPagar;
    // Model and series come as text and are trimmed before StrToInt.
    ide.mod = StrToInt(campo(q, "Ide_modelo")->AsString().trimmed());
    ide.serie = StrToInt(campo(q, "Ide_serie")->AsString().trimmed());
    ide.nCT = campo(q, "Ide_nCT")->AsInteger();
    // A code of the CT-e's own, kept with it: the statement's Ide_cCT is the
    // CT-e's code in the table, which the next CT-e's key would give away.
    ide.cCT = kv::codigoNumericoGuardado(vuzov, CodigoNumericoCTe, campo(q, "Ide_cCT")->AsInteger(), ide.nCT);
    ide.dhEmi = QDateTime(campo(q, "Ide_dhEmi")->AsDate(), QTime(0, 0));
    ide.tpImp = tiRetrato;
    ide.tpEmis = teNormal;
    // The environment is the one Configurar set, so the document matches the service it will be
    // sent to.
    ide.tpAmb = m_dmRURoCTe.RURoCTe1.GetConfiguracoes()->WebServices()->Ambiente;
    ide.tpCTe = cte::tcNormal;
    ide.procEmi = pe0;
    ide.verProc = QStringLiteral("4.0");
    ide.cMunEnv = campo(q, "Ide_cMunEnv")->AsInteger();
    ide.xMunEnv = campo(q, "Ide_xMunEnv")->AsString();
    ide.UFEnv = campo(q, "Ide_UFEnv")->AsString();
    ide.modal = mdRodoviario;
    ide.tpServ = cte::tsNormal;
    ide.cMunIni = campo(q, "Ide_cMunIni")->AsInteger();
    ide.xMunIni = campo(q, "Ide_xMunIni")->AsString();
    ide.UFIni = campo(q, "Ide_UFIni")->AsString();
    ide.cMunFim = campo(q, "Ide_cMunFim")->AsInteger();
    ide.xMunFim = campo(q, "Ide_xMunFim")->AsString();
    ide.UFFim = campo(q, "Ide_UFFim")->AsString();
    ide.retira = cte::rtNao;
    ide.xDetRetira.clear();
    // The taker is the recipient, which this service fills from the customer's data.
    ide.toma3.toma = cte::tmDestinatario;
}

void TServicoCTe::PreencherEmitente(cte::TCTe &CTe)
{
    const TQuery &q = *m_dados;
    cte::TEmit &emitente = CTe.emit_;
    emitente.CNPJ = campo(q, "emit_cnpjcpf")->AsString();
    // The issuer's and the dispatcher's IE keep only their digits; the sender, recipient and
    // receiver go through inscricao instead.
    emitente.IE = digitos(campo(q, "emit_ie")->AsString());
    emitente.xNome = campo(q, "emit_xNome")->AsString();
    emitente.xFant = campo(q, "emit_xFant")->AsString();
    // Layout 4.00 requires the issuer's tax regime: the company's, when it is
    // a known code (as the NF-e takes it).
    bool crtConhecido = false;
    const cte::TCRTCTe crt = cte::StrToCRTCTe(crtConhecido, campo(q, "emit_CRT")->AsString().trimmed());
    // An unknown or blank regime leaves emitente.CRT as it was.
    if (crtConhecido)
        emitente.CRT = crt;
    cte::TEnderEmit &e = emitente.enderEmit;
    e.xLgr = campo(q, "emit_xLgr")->AsString();
    // For example, "123-A" gives "123" and "S/N" gives "0".
    e.nro = numeroEndereco(campo(q, "emit_nro")->AsString());
    e.xCpl = campo(q, "emit_xCpl")->AsString();
    e.xBairro = campo(q, "emit_xBairro")->AsString();
    e.cMun = campo(q, "emit_cMun")->AsInteger();
    e.xMun = campo(q, "emit_xMun")->AsString();
    e.CEP = cep(campo(q, "emit_CEP")->AsString());
    e.UF = campo(q, "emit_UF")->AsString();
    e.fone = campo(q, "emit_fone")->AsString();
}

void TServicoCTe::PreencherRemetente(cte::TCTe &CTe)
{
    const TQuery &q = *m_dados;
    cte::TRem &rem = CTe.rem;
    rem.CNPJCPF = campo(q, "rem_cnpjcpf")->AsString();
    rem.IE = inscricao(rem.CNPJCPF, campo(q, "rem_ie")->AsString());
    rem.xNome = campo(q, "rem_xNome")->AsString();
    rem.xFant = campo(q, "rem_xFant")->AsString();
    rem.fone = campo(q, "rem_fone")->AsString();
    enderecoParte(rem.enderReme, q, QStringLiteral("rem_"), true);
}

void TServicoCTe::PreencherExpedidor(cte::TCTe &CTe)
{
    const TQuery &q = *m_dados;
    cte::TExped &exped = CTe.exped;
    exped.CNPJCPF = campo(q, "exp_cnpjcpf")->AsString();
    exped.IE = digitos(campo(q, "exp_ie")->AsString());
    exped.xNome = campo(q, "exp_xNome")->AsString();
    exped.fone = campo(q, "exp_fone")->AsString();
    enderecoParte(exped.enderExped, q, QStringLiteral("exp_"), true);
}

void TServicoCTe::PreencherDestinatario(cte::TCTe &CTe)
{
    parteDoCliente(CTe.dest, CTe.dest.enderDest, *m_dados, QStringLiteral("dest_"));
}

void TServicoCTe::PreencherRecebedor(cte::TCTe &CTe)
{
    parteDoCliente(CTe.receb, CTe.receb.enderReceb, *m_dados, QStringLiteral("rec_"));
}

void TServicoCTe::PreencherValores(cte::TCTe &CTe)
{
    // Both the total and the amount received are the CT-e's value, rounded half-even to two
    // places.
    CTe.vPrest.vTPrest = valor2(*m_dados, "vPrest_vTPrest");
    CTe.vPrest.vRec = valor2(*m_dados, "vPrest_vRec");
}

void TServicoCTe::PreencherICMS(cte::TCTe &CTe)
{
    const TQuery &q = *m_dados;
    // The code is read as an integer and turned back into plain decimal text for the lookup; a
    // code the lookup does not know throws.
    const int codigo = campo(q, "icms_CST")->AsInteger();
    const QString texto = QString::number(codigo);
    bool ok = false;
    const TCSTIcms cst = dfStrToCSTICMS(ok, texto);
    if (!ok)
        throw Exception(QStringLiteral("Não foi possível obter a CST com o valor: ") + texto);
    cte::TICMS &icms = CTe.imp.ICMS;
    icms.SituTrib = cst;
    // Only CST 20 fills reduction, base, rate and tax. For 40, 41 and 51 only the CST is set on
    // ICMS45, and any other code sets SituTrib alone.
    switch (codigo) {
    case 20:
        icms.ICMS20.CST = cst;
        icms.ICMS20.pRedBC = valor2(q, "icms_pRedBC");
        icms.ICMS20.vBC = valor2(q, "icms_vBC");
        icms.ICMS20.pICMS = valor2(q, "icms_pICMS");
        icms.ICMS20.vICMS = valor2(q, "icms_vICMS");
        break;
    case 40:
    case 41:
    case 51:
        icms.ICMS45.CST = cst;
        break;
    default:
        break;
    }
}

void TServicoCTe::PreencherCarga(cte::TCTe &CTe)
{
    TQuery &q = *m_dados;
    cte::TInfCarga &carga = CTe.infCTeNorm.infCarga;
    carga.vCarga = valor2(q, "vCarga");
    carga.proPred = campo(q, "proPred")->AsString();

    // For each invoice row the invoice's gross weight is used when it is positive, otherwise the
    // sum of item weight times quantity. For example, rows with 0 (items totalling 8.25) and 12.5
    // give 20.75.
    kv::Decimal peso;
    long long volumes = 0;
    for (q.First(); !q.Eof(); q.Next()) {
        const kv::Decimal bruto = campo(q, "nfpesobruto")->AsDecimal();
        peso = peso + (bruto > kv::Decimal(0) ? bruto : campo(q, "uve_pesobruto")->AsDecimal());
        // nfvol is already the invoice's volume when positive, else its volume count, else 1, so
        // each invoice adds at least 1 whenever its volume is not positive.
        volumes += campo(q, "nfvol")->AsLargeInt();
    }
    // Back to the first row so the fillers after this one read the shared fields there.
    q.First();

    cte::TInfQCollectionItem *pesoBruto = carga.infQ.Add();
    pesoBruto->cUnid = umKG;
    pesoBruto->tpMed = QStringLiteral("PESO BRUTO");
    // The weight is rounded to two places only after summing; the volumes go in as a whole number.
    pesoBruto->qCarga = valor2(peso);
    cte::TInfQCollectionItem *volume = carga.infQ.Add();
    volume->cUnid = umUND;
    volume->tpMed = QStringLiteral("VOLUME");
    volume->qCarga = kv::DecimalFixo(volumes);
}

void TServicoCTe::PreencherSeguro(cte::TCTe &CTe)
{
    const TQuery &q = *m_dados;
    const QString texto = campo(q, "seg_respSeg")->AsString().trimmed();
    bool ok = false;
    const cte::TrespSeg responsavel = cte::StrTorespSeg(ok, texto);
    // An unknown or blank responsibility throws, which ends this CT-e's filling.
    if (!ok)
        throw Exception(QStringLiteral("Não foi possível obter o Responsável pelo segudo com o valor : ") + texto);
    cte::TSegCollectionItem *seg = CTe.infCTeNorm.seg.Add();
    seg->respSeg = responsavel;
    seg->xSeg = campo(q, "seg_xSeg")->AsString();
}

void TServicoCTe::PreencherRodoviario(cte::TCTe &CTe)
{
    cte::TRodo &rodo = CTe.infCTeNorm.rodo;
    rodo.RNTRC = QStringLiteral("00000000");
    // The expected delivery is the day after emission, at midnight.
    rodo.dPrev = QDateTime(campo(*m_dados, "Ide_dhEmi")->AsDate().addDays(1), QTime(0, 0));
    rodo.lota = cte::ltNao;
}

void TServicoCTe::PreencherNotas(cte::TCTe &CTe)
{
    // PreencherIde always sets tcNormal, so with the current fillers every document gets its
    // invoice keys.
    if (CTe.ide.tpCTe != cte::tcNormal)
        return;
    TQuery &q = *m_dados;
    // One key per invoice row, in nfcod order, since the statement is ordered by nfcod.
    for (q.First(); !q.Eof(); q.Next())
        CTe.infCTeNorm.infDoc.infNFe.Add()->chave = campo(q, "infNFe_chave")->AsString();
    q.First();
}
