#pragma once
// The NF-e DANFE options every layout reads and the texts it prints from the
// note: item details (vehicles, medicines, weapons, fuels, batches), the
// approximate taxes, referenced documents, contingency, protocol, SUFRAMA,
// payments and the whole additional-information text. It prints nothing
// itself: TRURoNFeDANFeRL owns the layouts.

#include "dfe/core/TRURoDFeDANFeReport.h"
#include "dfe/nfe/DescricoesNFe.h"

#include <cstdint>
#include <initializer_list>

class TNFe;

enum TPosRecibo { prCabecalho, prRodape, prEsquerda };
enum TPosReciboLayout { prlPadrao, prlBarra };

enum TDetVeiculo {
    dv_tpOp, dv_chassi, dv_cCor, dv_xCor, dv_pot, dv_cilin, dv_pesoL, dv_pesoB, dv_nSerie, dv_tpComb, dv_nMotor,
    dv_CMT, dv_dist, dv_anoMod, dv_anoFab, dv_tpPint, dv_tpVeic, dv_espVeic, dv_VIN, dv_condVeic, dv_cMod,
    dv_cCorDENATRAN, dv_lota, dv_tpRest
};
enum TDetMedicamento { dm_nLote, dm_qLote, dm_dFab, dm_dVal, dm_vPMC };
enum TDetArmamento { da_tpArma, da_nSerie, da_nCano, da_descr };
enum TDetCombustivel { dc_cProdANP, dc_CODIF, dc_qTemp, dc_UFCons, dc_CIDE, dc_qBCProd, dc_vAliqProd, dc_vCIDE };
enum TDetRastro { dr_nLote, dr_qLote, dr_dFab, dr_dVal, dr_cAgreg };

namespace kv {
// A set of enumeration members stored as bits in declaration order (first
// member = lowest bit), as the stored component values expect.
template <typename E>
class ConjuntoEnum
{
public:
    constexpr ConjuntoEnum() = default;
    constexpr ConjuntoEnum(std::initializer_list<E> membros)
    {
        for (E m : membros)
            m_bits |= bit(m);
    }
    static constexpr ConjuntoEnum DeValor(std::uint32_t bits)
    {
        ConjuntoEnum c;
        c.m_bits = bits;
        return c;
    }
    constexpr bool Contem(E m) const { return (m_bits & bit(m)) != 0; }
    constexpr void Inclui(E m) { m_bits |= bit(m); }
    constexpr void Exclui(E m) { m_bits &= ~bit(m); }
    constexpr bool Vazio() const { return m_bits == 0; }
    constexpr std::uint32_t Valor() const { return m_bits; }
    friend constexpr bool operator==(ConjuntoEnum, ConjuntoEnum) = default;

private:
    static constexpr std::uint32_t bit(E m) { return std::uint32_t(1) << static_cast<int>(m); }
    std::uint32_t m_bits = 0;
};
} // namespace kv

using TDetVeiculos = kv::ConjuntoEnum<TDetVeiculo>;
using TDetMedicamentos = kv::ConjuntoEnum<TDetMedicamento>;
using TDetArmamentos = kv::ConjuntoEnum<TDetArmamento>;
using TDetCombustiveis = kv::ConjuntoEnum<TDetCombustivel>;
using TDetRastros = kv::ConjuntoEnum<TDetRastro>;

class TRURoNFeDANFEClass : public TRURoDFeDANFeReport
{
public:
    explicit TRURoNFeDANFEClass(TRURoComponent *AOwner = nullptr);
    ~TRURoNFeDANFEClass() override;

    TImprimirUnidQtdeValor ImprimeValor = iuComercial;
    bool ImprimeDescPorPercentual = false;
    bool ImprimeDetalhamentoEspecifico = true;
    TdfImprimeDescAcrescItem ImprimeDescAcrescItem = idaiSempre;
    TPosRecibo PosCanhoto = prCabecalho;
    TPosReciboLayout PosCanhotoLayout = prlPadrao;
    bool ExibeResumoCanhoto = true;
    QString TextoResumoCanhoto;
    bool ExibeCampoFatura = true;
    bool ExibeDadosISSQN = false;
    bool ExibeDadosDocReferenciados = true;
    bool ExibeDadosInscricaoSuframa = true;
    TDetVeiculos DetVeiculos;
    TDetMedicamentos DetMedicamentos;
    TDetArmamentos DetArmamentos;
    TDetCombustiveis DetCombustiveis;
    TDetRastros DetRastros;
    bool ExpandirDadosAdicionaisAuto = false;
    TdfInformacoesDePagamento ExibeCampoDePagamento = eipNunca;
    bool Etiqueta = false;
    bool FormatarNumeroDocumento = true;
    bool ExibeCampoDuplicata = true;
    bool LogoemCima = false;

    // Going back to a percentage of products or of the note forgets the
    // personalised value; the value is kept only while personalised.
    TdfPercentualTributos TributosPercentual() const { return m_tributosPercentual; }
    void SetTributosPercentual(TdfPercentualTributos valor);
    double TributosPercentualPersonalizado() const { return m_tributosPercentualPersonalizado; }
    void SetTributosPercentualPersonalizado(double valor);

    using TRURoDFeDANFeReport::TextoInfAdProduto;
    // The base text, the approximate taxes and, with
    // ImprimeDetalhamentoEspecifico, the item's specific details; the details
    // need the whole model, so a view over another source gets the base
    // text and the taxes only when it is not the model's own view.
    QString TextoInfAdProduto(const kv::DocumentoNFe &NFe, int Index) override;
    QString TextoInfAdProduto(const TNFe &NFe, int Index);
    // xProd, the additional text and the order reference.
    QString TextoDescricaoProduto(const TNFe &NFe, int Index);

    virtual QString TextoVeiculo(const TNFe &NFe, int Index);
    virtual QString TextoMedicamentos(const TNFe &NFe, int Index);
    virtual QString TextoArmamentos(const TNFe &NFe, int Index);
    virtual QString TextoCombustivel(const TNFe &NFe, int Index);
    virtual QString TextoRastros(const TNFe &NFe, int Index);
    virtual double ValorDescontoItem(kv::DecimalFixo Desconto, double ValorUnitario, double Quantidade);
    virtual QString TextoDocReferenciados(const TNFe &NFe);
    virtual QString TextoContingencia(const TNFe &NFe);
    virtual double PercentualTributos(double Tributos, double ValorProdutos, double ValorNF);
    virtual QString TextoVTribItemPerc(const TNFe &NFe, int Index);

    bool MostrarDescontoItem(double valor) const;
    QString TextoProtocolo(const TNFe &NFe);
    QString TextoSuframa(const TNFe &NFe);
    QString TextoPagamentos(const TNFe &NFe);
    // The text of the "INFORMAÇÕES COMPLEMENTARES" box, the marker turned
    // into CR LF.
    QString TextoDadosAdicionais(const TNFe &NFe);

private:
    TdfPercentualTributos m_tributosPercentual = ptValorProdutos;
    double m_tributosPercentualPersonalizado = 0;
};

class TenderEmit;

namespace kv {
// ",0.00" and the like over an amount of the model, Brazilian separators.
QString formatarValorNFe(DecimalFixo valor, const QString &mascara = QStringLiteral(",0.00"));
// "DD/MM/YYYY" and "DD/MM/YYYY hh:nn:ss"; empty for no date.
QString formatarDataNFe(const QDateTime &data);
QString formatarDataHoraNFe(const QDateTime &data);
// "99999-999"; empty for no CEP.
QString formatarCEPNFe(int cep);
// Phones by digit count, a leading "0" dropped.
QString formatarFoneNFe(const QString &fone);
// Street, ", " and number, then " " and the complement when there is one:
// the address line of the event and voiding reports.
QString enderecoCompletoNFe(const TenderEmit &endereco);
} // namespace kv
